// What is done to the boundary of a face before the first triangle.
#pragma once

#include "mesher/surface/triangulator/front.h"

namespace tessara::mesher::triangulator {

/// Marks the model vertices that lie on a singular point of the surface, so that no normal is asked of them.
Status markSingularNodes(const Front& front);

/// Joins each hard node to the front by a chain of edges that are open on both sides, so that the front reaches it.
/// `face` is the front's own; its limits are lifted while a join is sought. Fails when a node cannot be joined.
Status connectHardNodes(FaceSurface& face, Front& front, const PointerList<MBE0>& hardNodes);

/// Checks that every front edge has an open side, and moves those at very sharp corners to the head of the queue: such
/// a corner can only be closed while nothing else is in the way.
Status orientFront(const Front& front);

} // namespace tessara::mesher::triangulator
