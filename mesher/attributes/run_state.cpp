/*
 * Holds the run's shared state and draws on it for progress reports, the failure status and the
 * highlight of a failed entity.
 */
#include "mesher/attributes/run_state.h"

#include "interfaces/mesher.h"
#include "interfaces/qel.h"

namespace tessara::mesher {

constinit RunState detail::runState;

Status reportProgress(int percent, const char* stageCode) {
    const ProgressCallback progress = runState().progress;
    // A callback that returns 0 asks to stop; with no callback the run goes on.
    if (!progress || progress(percent, stageCode) != 0)
        return Status::Ok;
    setCancelFlag(true);
    return Status::Failed;
}

void announceProgress(int percent, const char* stageCode) {
    if (const ProgressCallback progress = runState().progress)
        progress(percent, stageCode);
}

std::int32_t failureStatus() {
    return runState().cancelFlag || runState().errorFlag ? mesh_status::kCancelled : mesh_status::kFailed;
}

void highlightEntity(Topoid id, bool on) {
    if (QelHighlighter* highlighter = theQel() ? theQel()->getHighlighter() : nullptr)
        highlighter->highlight(id, on);
}

void noteFailedEntity(Topoid id) {
    RunState& run = runState();
    // Id 0 means that none is noted yet, so the first failure stays; once cancelled, nothing is
    // recorded.
    if (run.cancelFlag || run.failedEntity != 0)
        return;
    run.failedEntity = id;
    highlightEntity(id, true);
}

} // namespace tessara::mesher
