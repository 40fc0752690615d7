#include "host/cli/step_clock.h"

#include "host/cli/progress_display.h"
#include "interfaces/progress.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tessara::host {
namespace {

StepClock* activeClock = nullptr;

/// The mesher reads a mesh before it refines it or places loads on it, so that stage alone tells no step.
bool isMeshingStage(std::string_view code) {
    return code > stage::kStartMeshing && code < stage::kReadMesh;
}

bool isLoadStage(std::string_view code) {
    return code == stage::kFaceLoads || code == stage::kFaceFrames || code == stage::kEdgeLoads ||
           code == stage::kVertexLoads;
}

} // namespace

StepClock::StepClock(Clock clock) : clock_(std::move(clock)), outer_(std::exchange(activeClock, this)) {}

StepClock::~StepClock() {
    activeClock = outer_;
}

int StepClock::hostCallback(int context1, int context2, int percent, const char* stageCode) {
    if (activeClock && stageCode)
        activeClock->report(stageCode);
    return ProgressDisplay::hostCallback(context1, context2, percent, stageCode);
}

void StepClock::report(const char* stageCode) {
    const std::string_view code = stageCode;
    if (isMeshingStage(code))
        meshingStage_ = code;
    // Meshing after a solution is the refinement of the mesh where the error is. The loads of a solution are placed
    // before it, so the mesher reads the mesh straight after one only to refine it: the refinement starts there, and a
    // failure from then on is one of the refinement, which leaves the solution standing.
    const bool startsRefinement = code == stage::kReadMesh && lastStep() == "solve";
    const char* name = startsRefinement        ? "refine"
                       : isMeshingStage(code)  ? (hasSolved_ ? "refine" : "mesh")
                       : isLoadStage(code)     ? "loads"
                       : code == stage::kSolve ? "solve"
                       : code == stage::kPost  ? "post"
                                               : nullptr;
    if (!name) {
        // Reports between the steps, such as the start of a pass, belong to none.
        if (code == stage::kStartPass || code == stage::kStartMeshing || code == stage::kUpToDate)
            stopCurrent();
        return;
    }
    hasSolved_ = hasSolved_ || code == stage::kSolve;
    if (std::string_view(name) == "refine" && lastStep() != "refine")
        ++refinements_;
    if (current_ >= 0 && steps_[std::size_t(current_)].name == name)
        return;
    stopCurrent();
    const auto known = std::ranges::find(steps_, std::string_view(name), &StepTime::name);
    current_ = last_ = int(known - steps_.begin());
    if (known == steps_.end())
        steps_.push_back({name, 0.0});
    since_ = clock_();
}

void StepClock::stopCurrent() {
    if (current_ < 0)
        return;
    steps_[std::size_t(current_)].seconds += std::chrono::duration<double>(clock_() - since_).count();
    current_ = -1;
}

std::vector<StepTime> StepClock::steps() const {
    std::vector<StepTime> result = steps_;
    if (current_ >= 0)
        result[std::size_t(current_)].seconds += std::chrono::duration<double>(clock_() - since_).count();
    return result;
}

} // namespace tessara::host
