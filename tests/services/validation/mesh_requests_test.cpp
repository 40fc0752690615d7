/*
 * Tests which elements are chosen for refinement and how often, and with which accuracy, a mesh is
 * requested. The selection is called directly with made-up errors. The other tests build a study,
 * tell fakeScript which calls fail, run an update and then compare the recorded calls, the output
 * and the links left in the database.
 */
#include "services/validation/mesh_requests.h"

#include "tests/services/validation/solve_study.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using ::testing::ElementsAre;

// One row per element with a single value, in the order of the list.
std::unique_ptr<ElementValueSet> errorsOf(const std::vector<double>& errors) {
    auto set = createObject<ElementValueSet>(ClassId::ElementValueSet);
    set->setSize(static_cast<std::int32_t>(errors.size()), 1);
    for (std::size_t i = 0; i < errors.size(); ++i)
        set->setRow(static_cast<std::int32_t>(i), {&errors[i], 1});
    return set;
}

/// 0 refines, 3 keeps.
std::string selectionOf(const ITSResultSet& errors) {
    // One letter per element, so that an expected selection can be read against the list of
    // errors.
    std::string selected;
    for (const std::int32_t code : validation::selectElementsForRefinement(&errors))
        selected += code == ITSAdaptive::kRefineElement ? 'r' : '.';
    return selected;
}

TEST(ElementSelection, TheCutoffTakesAShareOfTheErrorRangeOrOfTheElements) {
    const LiveProject live;
    const auto rising = errorsOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The two equal errors of 7, in the fourth and fifth place, show how ties are settled.
    const auto shuffled = errorsOf({5, 9, 0, 7, 7, 1, 3});
    struct Case {
        const char* cutoff;
        const char* selection;
        const ITSResultSet& errors;
        const char* expected;
    };
    // By range, the limit is the largest error less the given share of the range. For the shuffled
    // errors, 30 gives 9 - 0.3 * 9 = 6.3 and selects 9, 7 and 7, while 20 gives 7.2 and selects
    // only 9. By elements, 30 percent of seven is 2.1, so two are taken: the 9 and the first 7.
    // Shares outside 0 to 100 act like the nearer end.
    for (const Case& each :
         {Case{nullptr, nullptr, *rising, ".rrrrrrrrr"}, Case{"50", nullptr, *rising, ".....rrrrr"},
          Case{"0", nullptr, *rising, ".........r"}, Case{nullptr, "ELEMENTS", *rising, ".rrrrrrrrr"},
          Case{"0", "ELEMENTS", *rising, ".........."},
          // Equal errors in element order.
          Case{"30", "ELEMENTS", *shuffled, ".r.r..."},
          // Only the exact word chooses the share of the elements.
          Case{"30", "elements", *shuffled, ".r.rr.."}, Case{"20", "elements", *shuffled, ".r....."},
          Case{"250", "ELEMENTS", *rising, "rrrrrrrrrr"}, Case{"250", nullptr, *rising, "rrrrrrrrrr"},
          Case{"-40", nullptr, *rising, ".........r"}}) {
        live.set("ADAPTIVE_CUTOFF", each.cutoff ? each.cutoff : "");
        live.set("ADAPTIVE_SELECTION", each.selection ? each.selection : "");
        EXPECT_EQ(selectionOf(each.errors), each.expected)
            << (each.cutoff ? each.cutoff : "-") << " " << (each.selection ? each.selection : "-");
    }
    // Neither a null pointer nor a set without rows is an error. Both give an empty selection.
    EXPECT_TRUE(validation::selectElementsForRefinement(nullptr).empty());
    EXPECT_TRUE(validation::selectElementsForRefinement(errorsOf({}).get()).empty());
}

class MeshRequests : public ::testing::Test {
protected:
    // Declared before the project, so the fakes are in place when it is created and outlive it.
    FakeServices fakes_;
    LiveProject live_;
};

TEST_F(MeshRequests, AModelThatIsNotAdaptiveIsMeshedOnceWithItsOwnAccuracy) {
    const Study study = buildStudy(live_, {.accuracy = -0.25});
    fakeScript.failingCalls = {1};
    EXPECT_EQ(update(study.path.validation), StepResult::Failed);
    // The negative accuracy reaches the mesher unchanged, and the failed call is not repeated.
    EXPECT_THAT(fakeScript.sliders, ElementsAre(-0.25));
    EXPECT_EQ(live_.takeOutput(), "Mesher failed\n");
    EXPECT_EQ(read<TSPrototype>(study.path.prototype)->getMesh(), 0u);
}

TEST_F(MeshRequests, AnAdaptiveModelClimbsFromItsTargetToTheFinestAndReportsOnlyTheLastFailure) {
    live_.set("ADAPTIVE_ACCURACY", "40");
    const Study study = buildStudy(live_, {.accuracy = -0.25, .adaptive = true});
    fakeScript.failingCalls = {1, 2};
    EXPECT_EQ(update(study.path.validation), StepResult::Done);
    // The target of 40 percent is tried first, then the middle between it and 1.0, which is 0.7,
    // and at last 1.0. The accuracy of the model plays no part.
    EXPECT_THAT(fakeScript.sliders, ElementsAre(0.4, 0.7, 1.0));
    EXPECT_EQ(live_.takeOutput(), "");

    const Study again = buildStudy(live_, {.adaptive = true});
    // Replaces the whole script, so the sliders recorded by the first study are not counted again.
    fakeScript = {.failingCalls = {1, 2, 3}};
    EXPECT_EQ(update(again.path.validation), StepResult::Failed);
    EXPECT_EQ(fakeScript.sliders.size(), 3u);
    EXPECT_EQ(live_.takeOutput(), "Mesher failed\n");
}

TEST_F(MeshRequests, AnAdaptiveModelWhoseSliderIsSetIsMeshedOnceSinceEveryTargetWouldGiveTheSameMesh) {
    live_.set("tsmesh slider", "2.99");
    const Study study = buildStudy(live_, {.adaptive = true});
    // Three failures are prepared, but only the first is used up, as the count of one mesh call
    // shows.
    fakeScript.failingCalls = {1, 2, 3};
    EXPECT_EQ(update(study.path.validation), StepResult::Failed);
    EXPECT_EQ(fakeScript.count("mesh"), 1);
    EXPECT_EQ(live_.takeOutput(), "Mesher failed\n");
}

TEST_F(MeshRequests, ALoadTransferWithoutATableFailsAndLeavesNoneBehind) {
    const Study study = buildStudy(live_, {});
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    // Changing a force puts the load table out of date, so the next update has to transfer the
    // loads again.
    edit<TSForceLoad>(study.forces[0], [](TSForceLoad& load) { load.setForce({1.0, 2.0, 3.0}); });
    // Remembered now, because the environment has lost the id by the time the test checks that the
    // table is gone.
    const ObjectId oldTable = read<TSEnvironment>(study.path.environment)->getLoadTable();
    fakeScript.loadsWithoutTable = true;
    EXPECT_EQ(update(study.path.validation), StepResult::Failed);
    EXPECT_EQ(read<TSEnvironment>(study.path.environment)->getLoadTable(), 0u);
    EXPECT_FALSE(exists(oldTable));
    // The single static solve is the one from the first, successful update.
    EXPECT_EQ(fakeScript.count("static"), 1) << "no solve on a missing table";
}

} // namespace
} // namespace tessara::testing
