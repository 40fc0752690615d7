/*
 * Drives a run over state shared by the whole mesher. Starting one clears what an earlier run
 * left, resets the parameters and attaches the host's current body; the operations then work on
 * that body's region until the memory is cleaned. The table of attributes and the error flag
 * together tell whether a run is ready, and a separate flag blocks meshing after it has once
 * failed.
 */
#include "mesher/service/run_driver.h"

#include "interfaces/database_access.h"
#include "mesher/attributes/debug_stream.h"
#include "mesher/attributes/options.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/free_entities.h"
#include "mesher/foundation/allocation_failure.h"
#include "mesher/foundation/list_allocator.h"
#include "mesher/foundation/output.h"
#include "mesher/service/defeature.h"
#include "mesher/volume/pipeline/mesh_volume.h"

#include <ctime>
#include <new>

namespace tessara::mesher {

namespace {

constexpr const char* kContext = " mesher ";

/// Writes how long an activity took, in whole seconds, when output is on.
void logTimeSince(std::time_t start, const char* activity) {
    if (!outputEnabled())
        return;
    // Both times are whole seconds, so an activity shorter than a second can show as 0 or 1.
    const auto seconds = static_cast<int>(std::difftime(std::time(nullptr), start));
    if (TSConsole* console = mesherConsole())
        console->print("\n Time to %s: %d seconds \n", activity, seconds);
    mesherOutStream() << "\n Time to " << activity << ": " << seconds << " seconds" << std::endl;
}

void openLogFromSetting(LogFile& log, const char* setting) {
    // Turned off first, so that a log from an earlier run does not carry on when the setting is
    // absent.
    log.setEnabled(false);
    if (const auto fileName = readVariable(setting))
        log.open(*fileName);
}

Status attachCurrentBody(RunMode mode) {
    QelModelLayer* layer = theQel() ? theQel()->getModelLayer() : nullptr;
    const QelModelRoot* root = layer ? layer->getRoot(/*refresh=*/false) : nullptr;
    if (!root)
        return fail();
    return reportingAllocation(AllocationMessages::of(kContext, 0, " Cannot allocate memory for mesh attribute data "),
                               [&] { return attachBody(*root, mode); });
}

Topoid regionId() {
    return topologyRoot().getRegion()->id();
}

Status meshRegion() {
    if (getMesherOption(Option::Defeature)) {
        // The ids collected here are dropped; a caller that wants them uses mesherDefeature.
        TSIdList suppressed;
        TS_TRY(defeatureGeometry(regionId(), suppressed));
    }
    return meshVolumeEntity(regionId());
}

// The default argument is evaluated at the call, so the error names the line that failed and not
// this helper.
std::int32_t reportFailure(const std::source_location& where = std::source_location::current()) {
    reportError(where);
    return failureStatus();
}

} // namespace

Status mesherInit(ProgressCallback progress, RunMode mode) {
    // Must precede the reset, which overwrites the run state and with it the only pointer used
    // here to destroy the table.
    mesherCleanMemory();
    resetMesherParameters();
    const std::time_t start = std::time(nullptr);
    runState().progress = progress;
    // Raised until the set-up is through, so that an exception leaves it raised too.
    runState().errorFlag = true;
    if (mode == RunMode::Meshing) {
        openLogFromSetting(mesherLog(), "tsmesh output");
        openLogFromSetting(debugLog(), "tsmesh debugoutput");
    }
    // A run has no block pool.
    listAllocSettings().defaultListAllocMode = ListAllocMode::General;

    // A failure returns from here with the error flag still raised, which keeps isRunReady false.
    TS_TRY(attachCurrentBody(mode));
    runState().errorFlag = false;
    logTimeSince(start, "traverse QEL and set up attributes");
    return Status::Ok;
}

std::int32_t mesherMesh(ProgressCallback progress) {
    const std::time_t start = std::time(nullptr);
    RunState& run = runState();
    if (!isRunReady() || run.meshFailed)
        return reportFailure();
    run.progress = progress;

    // Raised before the work, so that an exception out of meshRegion also bars further meshing in
    // this run.
    run.meshFailed = true;
    if (meshRegion() != Status::Ok)
        return reportFailure();
    run.meshFailed = false;

    logTimeSince(start, "mesh volume");
    if (isDebugOn())
        debugLog().close();
    return mesh_status::kDone;
}

std::int32_t mesherDefeature(TSIdList& suppressed) {
    // The readiness test comes first because regionId needs an attached body. The meshing flag is
    // neither read nor raised, so a failure here does not bar a later mesh.
    if (!isRunReady() || defeatureGeometry(regionId(), suppressed) != Status::Ok)
        return reportFailure();
    return mesh_status::kDone;
}

void mesherCleanMemory() {
    RunState& run = runState();
    // The table marks a run that has something to free; without it the state stays as it is, a
    // raised error flag included.
    if (!run.table)
        return;
    const std::time_t start = std::time(nullptr);
    freeAllEntities();
    run.table->destroyAll();
    run = {};
    logTimeSince(start, "clean memory");
}

void resetMesherParameters() {
    resetEntityState();
    mesherParameters() = {};
    resetMesherOptions();
    runState() = {};
    // Pool is only the resting state: mesherInit switches to General after this reset.
    listAllocSettings() = {.defaultListAllocMode = ListAllocMode::Pool, .listBlockPool = nullptr};
}

bool isRunReady() {
    // Both are needed: set-up can fail with a table already made, and before the first Init there
    // is no table though no error was flagged.
    return runState().table && !runState().errorFlag;
}

} // namespace tessara::mesher
