#pragma once

#include "interfaces/host_model.h"
#include "mesher/attributes/mesh_att_table.h"
#include "mesher/foundation/status.h"

namespace tessara::mesher {

enum class RunMode {
    Meshing = 1,
    /// Load transfer or refinement, which start from the host's mesh.
    ExistingMesh = 2,
};

/// Gives the region and every entity below it an attribute, and derives the model box and the model size from their
/// curves. `root` and `table` must be the run's own. Reports progress once for each face.
Status setUpAttributes(const QelModelRoot& root, MeshAttTable& table, RunMode mode);

/// Makes `root` the body of the run and sets its attributes up in a new table.
Status attachBody(const QelModelRoot& root, RunMode mode);

} // namespace tessara::mesher
