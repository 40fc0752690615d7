#include "host/cli/step_clock.h"
#include "interfaces/progress.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using host::StepTime;

MATCHER_P2(IsStep, name, seconds, "") {
    return arg.name == name && arg.seconds == seconds;
}

TEST(StepClock, NamesEachStepOnceInTheOrderItFirstRanWithAllItsTime) {
    std::chrono::steady_clock::time_point now{};
    host::StepClock clock([&] { return now; });
    // An adaptive run: a mesh, a solution, a refinement and a second solution. The mesher reads the mesh for the loads
    // at the end of a step, and to refine it at the start of the refinement.
    const std::pair<const char*, int> reports[] = {
        {stage::kStartMeshing, 0},  {stage::kMeshEdges, 1}, {stage::kFillVolume, 2}, {stage::kReadMesh, 1},
        {stage::kStartPass, 0},     {stage::kFaceLoads, 1}, {stage::kSolve, 4},      {stage::kReadMesh, 1},
        {stage::kImproveVolume, 3}, {stage::kReadMesh, 0},  {stage::kEdgeLoads, 1},  {stage::kSolve, 2},
        {stage::kPost, 1},
    };
    for (const auto& [code, seconds] : reports) {
        clock.report(code);
        now += std::chrono::seconds(seconds);
    }
    EXPECT_THAT(clock.steps(), ::testing::ElementsAre(IsStep("mesh", 4), IsStep("loads", 2), IsStep("solve", 6),
                                                      IsStep("refine", 4), IsStep("post", 1)));
    EXPECT_EQ(clock.refinements(), 1);
}

TEST(StepClock, ReportsNoStepWhenTheEngineFoundNothingToDo) {
    host::StepClock clock;
    clock.report(stage::kStartMeshing);
    clock.report(stage::kUpToDate);
    EXPECT_TRUE(clock.steps().empty());
}

} // namespace
} // namespace tessara::testing
