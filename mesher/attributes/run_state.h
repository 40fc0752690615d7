#pragma once

// What every step of a run, from Init to Term, shares. One run is under way at a time.

#include "interfaces/host_model.h"
#include "interfaces/progress.h"
#include "mesher/attributes/mesh_att_table.h"
#include "mesher/foundation/box.h"
#include "mesher/foundation/status.h"

#include <cstdint>
#include <memory>

namespace tessara::mesher {

/// A default-constructed one is the state between runs.
struct RunState {
    ProgressCallback progress = nullptr; ///< Null never asks to stop.
    const QelModelRoot* root = nullptr;  ///< The host's.
    std::unique_ptr<MeshAttTable> table;
    Box modelBox;            ///< Of the model's curves, slightly widened once the attributes are set up.
    bool cancelFlag = false; ///< The progress callback asked to stop.
    bool errorFlag = false;  ///< Init failed.
    bool meshFailed = false; ///< Meshing was abandoned; what it left behind must not pass for a mesh.
    Topoid failedEntity = 0; ///< See noteFailedEntity().
};

namespace detail {
extern constinit RunState runState;
}

inline RunState& runState() {
    return detail::runState;
}

/// Valid during a run.
inline const QelModelRoot& topologyRoot() {
    return *runState().root;
}

inline const Box& modelBox() {
    return runState().modelBox;
}

/// Null outside a run.
inline MeshAttTable* getMeshAttTable() {
    return runState().table.get();
}

/// Null when the id has no attribute, and outside a run.
inline MeshAttData* findAttribute(Topoid id) {
    const MeshAttTable* table = getMeshAttTable();
    return table ? table->find(id) : nullptr;
}

/// The attribute of an entity of the run's body; each has one after set-up.
inline MeshAttData& attributeOf(const QelEntity& entity) {
    return *findAttribute(entity.id());
}

inline void setCancelFlag(bool cancelled) {
    runState().cancelFlag = cancelled;
}

/// Tells the host how far a stage has come. When the host asks to stop, sets the cancel flag and fails.
Status reportProgress(int percent, const char* stageCode);

/// Asks only whether the host wants to stop; for the inside of long loops.
inline Status checkCancel() {
    return reportProgress(0, nullptr);
}

/// Tells the host how far a stage has come, at a point where the stage cannot stop.
void announceProgress(int percent, const char* stageCode);

/// The status of a step that failed: `mesh_status::kCancelled` after a stop or a failed Init, else `kFailed`.
std::int32_t failureStatus();

/// Switches an entity's highlight in the host's window, when the host has a highlighter.
void highlightEntity(Topoid id, bool on);

/// Records the model entity on which the run is about to give up, and highlights it so that the host can name it to
/// the user. The first call of a run holds, since it is the nearest to the cause. Does nothing after a cancel.
void noteFailedEntity(Topoid id);

} // namespace tessara::mesher
