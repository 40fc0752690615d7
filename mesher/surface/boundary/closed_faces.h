// Faces that the clean-up of the boundary has closed up.
#pragma once

#include "mesher/foundation/status.h"
#include "mesher/geometry/cell_queries.h"

namespace tessara::mesher {

/// Suppresses the faces of a slot thinner than `tolerance` once its sides have fallen together: a face whose edges
/// have all cancelled or vanished, and two faces that now run along the same mesh edges and lie within the tolerance
/// of each other, as a slot's floor and ceiling do. Meshing both would put two sheets where the slot was. A cavity
/// sealed inside the part closes whole: where its other faces would be left with an opening, they are suppressed too,
/// and the volume mesh fills the cavity.
Status suppressClosedFaces(const CellList& faces, double tolerance);

} // namespace tessara::mesher
