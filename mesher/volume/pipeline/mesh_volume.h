#pragma once

#include "interfaces/topoid.h"
#include "mesher/foundation/status.h"

namespace tessara::mesher {

/// Meshes a volume of the model completely: edges, faces, and valid 10-node tetrahedra, which its attribute then
/// lists. Nothing is done for a volume that is suppressed or meshed already. A failure or a cancel leaves no mesh
/// entity behind, and the volume fails from then on, until the end of the run.
Status meshVolumeEntity(Topoid volume);

} // namespace tessara::mesher
