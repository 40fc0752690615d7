#include "interfaces/service.h"
#include "interfaces/service_manager.h"
#include "tests/services/validation/solve_study.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Solving : public ::testing::Test {
protected:
    Solving() {
        reports.clear();
        stopAtReport = 0;
    }

    /// No step may leave a service loaded, the dispatcher suspended or a transaction open.
    void expectNothingLeftOpen(ObjectId anyObject) const {
        for (const CLSID& service : {CLSID_TSMesherService, CLSID_TSSolverService, CLSID_TSStrainStressService})
            EXPECT_EQ(live_.qel().getServiceManager()->get(service), nullptr) << guidText(service) << " stays loaded";
        TSEvent probe(EventKind::Host2);
        EXPECT_TRUE(live_.dispatcher().fire(EventKind::Host2, probe, Delivery::Immediate)) << "events stay suspended";
        // Outside a transaction a write lookup takes no lock and gives the object itself.
        TSPersistentObject* first = live_.database().lookup(anyObject, Access::Write);
        TSPersistentObject* second = live_.database().lookup(anyObject, Access::Write);
        EXPECT_TRUE(first && first == second) << "a transaction stays open";
        live_.database().release(anyObject);
        live_.database().release(anyObject);
    }

    FakeServices fakes_;
    LiveProject live_;
};

TEST_F(Solving, AStaticStudyRunsEachStepOnceAndThenNothing) {
    const Study study = buildStudy(live_, {});
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_THAT(fakeScript.calls, ElementsAre("mesh", "loads", "static"));
    EXPECT_THAT(reports, ::testing::IsSupersetOf({"010 0", "010 100", "100 0", "100 100", "180 0", "180 100"}));
    EXPECT_EQ(reports.front(), "010 0");
    for (const ResultView& result : resultsOf(study.path.validation)) {
        EXPECT_EQ(result.validity, 3) << static_cast<int>(result.type);
        EXPECT_GT(result.rows, 0);
    }
    expectNothingLeftOpen(study.path.validation);

    fakeScript.calls.clear();
    EXPECT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_THAT(fakeScript.calls, IsEmpty());
    EXPECT_THAT(reports, ElementsAre("010 0", "190 100"));
}

TEST_F(Solving, AValidationWithoutABranchIsAFailure) {
    EXPECT_EQ(update(999), StepResult::Failed);
}

constexpr int kEditKinds = 8;

/// One edit of the kinds that the branches watch, made both to the live study and to its inputs.
void editOfKind(int kind, LiveProject& live, std::mt19937& random, Study& study, StudyInputs& inputs) {
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    const double value = static_cast<double>(pick(7)) - 3.0;
    const ProjectPath& path = study.path;
    switch (kind) {
    case 0:
        if (!study.forces.empty()) {
            const std::size_t i = pick(study.forces.size());
            inputs.forces[i][2] += value;
            edit<TSForceLoad>(study.forces[i], [&](TSForceLoad& load) { load.setForce(inputs.forces[i]); });
        }
        return;
    case 1:
        inputs.forces.push_back({value, 1.0, 0.0});
        study.forces.push_back(addForce(live, path.environment, inputs.forces.back()));
        return;
    case 2:
        if (!study.forces.empty()) {
            const std::size_t i = pick(study.forces.size());
            currentDatabase()->remove(study.forces[i]);
            study.forces.erase(study.forces.begin() + static_cast<std::ptrdiff_t>(i));
            inputs.forces.erase(inputs.forces.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    case 3:
        ++inputs.supports;
        study.supports.push_back(addSupport(live, path.environment));
        return;
    case 4:
        if (study.supports.size() > 1) {
            --inputs.supports;
            currentDatabase()->remove(study.supports.back());
            study.supports.pop_back();
        }
        return;
    case 5:
        inputs.modulus += 1000.0 * value;
        edit<MaterialObject>(path.material,
                             [&](MaterialObject& m) { m.setValue(MaterialProperty::ElasticModulus, inputs.modulus); });
        return;
    case 6:
        inputs.accuracy = value / 4.0;
        edit<TSModel>(path.model, [&](TSModel& model) { model.setAccuracy(inputs.accuracy); });
        return;
    default:
        inputs.gravity[1] += value;
        edit<TSEnvironment>(path.environment, [&](TSEnvironment& e) { e.setVectorA(inputs.gravity); });
        return;
    }
}

TEST_F(Solving, AfterAnyEditsAnUpdateGivesWhatAFreshStudyGives) {
    std::mt19937 random(20261228);
    StudyInputs inputs{.modes = {1, 2}};
    Study study = buildStudy(live_, inputs);
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    for (int round = 0; round < 30; ++round) {
        std::string edits = "round " + std::to_string(round) + ", edits";
        for (int edit = 0; edit < 1 + round % 3; ++edit) {
            const int kind = std::uniform_int_distribution(0, kEditKinds - 1)(random);
            edits += " " + std::to_string(kind);
            editOfKind(kind, live_, random, study, inputs);
        }
        fakeScript.calls.clear();
        ASSERT_EQ(update(study.path.validation), StepResult::Done);
        for (const std::string& call : fakeScript.calls)
            edits += " " + call;
        SCOPED_TRACE(edits);
        const Study fresh = buildStudy(live_, inputs);
        ASSERT_EQ(update(fresh.path.validation), StepResult::Done);
        EXPECT_EQ(resultsOf(study.path.validation), resultsOf(fresh.path.validation));

        fakeScript.calls.clear();
        EXPECT_EQ(update(study.path.validation), StepResult::Done);
        EXPECT_THAT(fakeScript.calls, IsEmpty()) << "a second update runs nothing";
    }
    expectNothingLeftOpen(study.path.validation);
}

/// Stops the run at each of its reports in turn, and makes each call of the fakes fail in turn. Every stop leaves
/// nothing open, and a later update gives what an undisturbed run gives.
TEST_F(Solving, AStopOrFailureAnywhereLeavesNothingOpenAndIsMadeGoodLater) {
    const StudyInputs inputs{.modes = {1, 2}};
    const Study clean = buildStudy(live_, inputs);
    ASSERT_EQ(update(clean.path.validation), StepResult::Done);
    const std::vector<ResultView> expected = resultsOf(clean.path.validation);
    const int reportCount = static_cast<int>(reports.size());
    const int callCount = static_cast<int>(fakeScript.calls.size());
    ASSERT_THAT(fakeScript.calls, ElementsAre("mesh", "loads", "static", "modes"));

    const auto disturbAndRepair = [&](const std::string& what) -> StepResult {
        SCOPED_TRACE(what);
        const Study study = buildStudy(live_, inputs);
        const StepResult disturbed = update(study.path.validation);
        EXPECT_NE(disturbed, StepResult::ServiceNotLoaded);
        expectNothingLeftOpen(study.path.validation);
        stopAtReport = 0;
        fakeScript.failingCall = 0;
        EXPECT_EQ(update(study.path.validation), StepResult::Done);
        EXPECT_EQ(resultsOf(study.path.validation), expected);
        return disturbed;
    };
    for (int report = 2; report <= reportCount; ++report) {
        stopAtReport = report;
        disturbAndRepair("stopped at report " + std::to_string(report));
    }
    for (int call = 1; call <= callCount; ++call) {
        fakeScript.calls.clear();
        fakeScript.failingCall = call;
        EXPECT_EQ(disturbAndRepair("call " + std::to_string(call) + " fails"), StepResult::Failed);
    }
}

} // namespace
} // namespace tessara::testing
