/*
 * Runs whole updates of modal and topology studies against fake services and checks what the
 * results then show. The fakes record each call in a shared script, which the tests read to see
 * which steps ran and can use to let a chosen call fail. A handler on the host's object events
 * counts the plots shown during an optimisation, since they are gone when the update returns.
 */
#include "interfaces/events.h"
#include "tests/services/validation/solve_study.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// Plots that reached the host while they were shown.
int plotsShown = 0;

// The cast holds because the handler is registered for object events only. Plots that are removed
// or changed are not counted.
void countPlots(TSEvent& event) {
    const auto& change = static_cast<const TSObjectEvent&>(event);
    plotsShown += change.added() && change.getClassId() == ClassId::Plot ? 1 : 0;
}

class AnalysisKinds : public ::testing::Test {
protected:
    AnalysisKinds() {
        // The counter is a global, as the handler is a plain function, and so it must be cleared
        // for each test.
        plotsShown = 0;
        live_.dispatcher().addHandler(EventKind::Object, countPlots);
    }
    // Runs before the members are destroyed, so the dispatcher still exists here.
    ~AnalysisKinds() override { live_.dispatcher().removeHandler(EventKind::Object, countPlots); }

    static std::int32_t nodesOf(ObjectId environment) {
        return queryInterface<ITSMesh>(read(environmentMesh(environment)).get())->getNodeCount();
    }

    // Declared before the project, so the fakes are in place when it starts and outlive it.
    FakeServices fakes_;
    LiveProject live_;
};

TEST_F(AnalysisKinds, EachModeResultShowsItsModeWithItsFrequencyAsRange) {
    const Study study = buildStudy(live_, {.results = {}, .modes = {1, 2, 3}});
    // 1.96 lies nearest to 2, so this result must show the same as the one for the second mode.
    const ObjectId nearlyTwo = addResult(study.path.validation, ResultType::FrequencyMode, 1.96);
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_THAT(fakeScript.calls, ElementsAre("mesh", "loads", "modes"));

    const SolutionEntry entry = read<TSEnvironment>(study.path.environment)->getSolutionEntry();
    ASSERT_EQ(entry.modes.count(), 2);
    const double first = read<ModeFrequencies>(entry.solution)->getFrequency(0);
    const std::vector<ResultView> results = resultsOf(study.path.validation);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].validity, 3);
    EXPECT_EQ(results[0].min, first);
    EXPECT_EQ(results[0].max, first);
    EXPECT_EQ(results[0].rows, nodesOf(study.path.environment));
    EXPECT_EQ(results[1].min, 2 * first);
    EXPECT_EQ(results[2].validity, 0) << "the solver found two modes only";
    EXPECT_EQ(results[2].rows, 0);
    EXPECT_EQ(results[3], results[1]) << "control values count to the nearest mode";
    EXPECT_EQ(read<TSResult>(nearlyTwo)->getMin(), 2 * first);
}

TEST_F(AnalysisKinds, EachTopologyResultIsOptimisedForItsShareAndShownWhileItRuns) {
    const Study study = buildStudy(live_, {.results = {}, .topologies = {0.3, 0.5, 0.29}});
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    // The targets are the percentages left after the share: 100 - 30, 100 - 50 and 100 - 29. In
    // doubles 0.29 * 100 falls just below 29, so cutting it off instead of rounding would give 72.
    EXPECT_THAT(fakeScript.optimizeTargets, ElementsAre(70, 50, 71));
    for (const ObjectId child : read<TSValidationItem>(study.path.validation)->getChildren()) {
        const auto set = queryInterface<ITSResultSet>(read(read<TSResult>(child)->getResultsObject()).get());
        ASSERT_TRUE(set);
        EXPECT_EQ(set->getRowCount(), nodesOf(study.path.environment));
        EXPECT_GT(set->getMaximum(0), 0.0);
    }
    // Three optimisations with two iterations each.
    EXPECT_EQ(plotsShown, 6) << "a plot for each iteration";
    EXPECT_EQ(objectsOfClass(ClassId::Plot).count(), 0) << "the plots go when the optimisation ends";
    EXPECT_EQ(objectsOfClass(ClassId::ResultSet).count(), 3) << "only the last iteration's values stay";

    fakeScript.calls.clear();
    EXPECT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_THAT(fakeScript.calls, IsEmpty());
}

TEST_F(AnalysisKinds, OneEditionIsShownNoPlotButGetsItsValues) {
    // The capitals differ from those in the other tests, and the edition must still be recognised.
    live_.set("appname", "tessara FOR quorin");
    const Study study = buildStudy(live_, {.results = {}, .topologies = {0.3}});
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_EQ(plotsShown, 0);
    const ObjectId result = read<TSValidationItem>(study.path.validation)->getChildren().at(0);
    EXPECT_NE(read<TSResult>(result)->getResultsObject(), 0u);
}

TEST_F(AnalysisKinds, AFailedOptimisationIsAFailure) {
    const Study study = buildStudy(live_, {.results = {}, .topologies = {0.3}});
    // Calls are counted from 1: after mesh and loads, the third is the optimisation.
    fakeScript.failingCalls = {3};
    EXPECT_EQ(update(study.path.validation), StepResult::Failed);
    EXPECT_EQ(fakeScript.calls.back(), "optimize");
    fakeScript.failingCalls = {};
    EXPECT_EQ(update(study.path.validation), StepResult::Done);
    // One failed call and one repeated: the failure left the step due.
    EXPECT_EQ(fakeScript.count("optimize"), 2);
}

} // namespace
} // namespace tessara::testing
