#pragma once

// A run: `mesherInit`, any number of operations, `mesherCleanMemory`. The operations answer a `mesh_status`.

#include "interfaces/id_list.h"
#include "interfaces/mesher.h"
#include "mesher/attributes/attribute_setup.h"

#include <cstdint>

namespace tessara::mesher {

/// Ends a run that is still under way, then starts one on the host's current body. Only meshing opens the logs.
/// After a failure the error flag is set, and every operation answers a failure until the next Init.
Status mesherInit(ProgressCallback progress, RunMode mode);

/// Meshes the region, after removing its small features when Option::Defeature is on. Once this has failed or been
/// cancelled, it fails for the rest of the run.
std::int32_t mesherMesh(ProgressCallback progress);

/// Removes the small features and appends their ids.
std::int32_t mesherDefeature(TSIdList& suppressed);

/// Frees the mesh and the attributes. It touches nothing of the host's, and leaves the logs open.
void mesherCleanMemory();

/// Puts everything but the logs and the element flag into the state in which a run starts.
void resetMesherParameters();

/// Whether a successful Init has given the mesher a body to work on.
bool isRunReady();

} // namespace tessara::mesher
