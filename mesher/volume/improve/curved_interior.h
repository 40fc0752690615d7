// Bending the inside of the mesh to follow a curved boundary.
#pragma once

#include "mesher/entities/mbe3.h"
#include "mesher/foundation/pointer_queue.h"

namespace tessara::mesher {

/// For each tetrahedron whose `soundMetric` is 0, moves the mid-side points of its interior edges, and then its
/// interior nodes, to raise the worst Jacobian spread of the tetrahedra around them, in a fixed order of fixed steps.
/// The boundary, mid-side points included, stays where it is; no sound tetrahedron becomes unsound, and a node moves
/// only where the worst corner shape of its tetrahedra does not fall. `unsound` counts those left.
Status bendInteriorTowardBoundary(const PointerQueue<MBE3>& tets, std::int64_t& unsound);

} // namespace tessara::mesher
