// The swaps inside a volume. None judges what it makes: ask one of the tests of swap_acceptance.h first. Where a swap
// does not apply it changes nothing and succeeds; after a failure the mesh may have a hole.
#pragma once

#include "mesher/entities/swap_fills.h"

namespace tessara::mesher {

/// Whether the triangles around a swap are sent `MBEEvent::Requeue` after it.
enum class Requeue : bool { No = false, Around = true };

/// Has a tetrahedron on both sides, and is not part of the model's surface.
inline bool isSwappable(const MBE2& face) {
    return face.tetCount() == 2 && !face.isOnModelFace();
}

/// Is off the model's surface and its creases, and has `count` tetrahedra and as many triangles.
inline bool isSwappable(const MBE1& edge, int count) {
    return edge.tetCount() == count && edge.faceCount() == count && !edge.isOnModelEdge() && !edge.isNearCrease();
}

/// The diagonal of a ring of four that ends at `node`; the even one for a node that is not in the ring.
inline RingDiagonal diagonalThrough(const TetRing& ring, const MBE0& node) {
    return ring.nodes[1] == &node || ring.nodes[3] == &node ? RingDiagonal::Odd : RingDiagonal::Even;
}

/// Replaces the two tetrahedra of a triangle by three around the segment between their apexes.
Status swapFace23(MBE2& face, Topoid volume, Requeue requeue, const LinkSets& links);

/// Replaces the three tetrahedra around an edge by two.
Status removeEdge32(MBE1& edge, Topoid volume, Requeue requeue, const LinkSets& links);

/// Replaces the four tetrahedra around an edge by four around `diagonalThrough` the node.
Status swapEdge44(MBE1& edge, Topoid volume, Requeue requeue, const MBE0& diagonalNode, const LinkSets& links);

} // namespace tessara::mesher
