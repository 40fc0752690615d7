/*
 * Lists the corners of the tetrahedra for three kinds of swap, and tests whether an edge goes
 * through its ring's triangle. The mesh itself is not changed, and the ring must have the three or
 * four nodes that each function indexes.
 */
#include "mesher/entities/swap_fills.h"

#include <algorithm>

namespace tessara::mesher {

std::array<TetCorners, 3> fillThroughFace(const MBE2& face) {
    const auto [above, below] = face.getApexMBE0s();
    const auto [n0, n1, n2] = face.getMBE0s();
    return {{{n0, below, above, n1}, {n1, below, above, n2}, {n2, below, above, n0}}};
}

std::array<TetCorners, 2> fillAcrossRing(const MBE1& edge, const TetRing& ring) {
    const auto& r = ring.nodes;
    // The second takes the ring backwards, since its apex lies on the other side of the triangle.
    return {{{r[0], r[1], r[2], edge.getMBE0(1)}, {r[2], r[1], r[0], edge.getMBE0(0)}}};
}

bool piercesRingTriangle(const MBE1& edge, const TetRing& ring) {
    const auto [end0, end1] = edge.getEndPositions();
    const auto crossing = segmentTriangleIntersection(ring.nodes[0]->getPosition(), ring.nodes[1]->getPosition(),
                                                      ring.nodes[2]->getPosition(), end1, end0);
    if (!crossing)
        return false;
    const std::array values{crossing->weights[0], crossing->weights[1], crossing->weights[2], crossing->farEnd};
    // A crossing inside the triangle has three positive weights and a negative far end. A 0, as
    // from grazing a side, is refused.
    return std::ranges::count(values, 0.0) == 0 && std::ranges::count_if(values, [](double v) { return v < 0.0; }) == 1;
}

std::array<TetCorners, 4> fillAroundDiagonal(const MBE1& edge, const TetRing& ring, RingDiagonal diagonal) {
    MBE0 *const r0 = ring.nodes[0], *const r1 = ring.nodes[1], *const r2 = ring.nodes[2], *const r3 = ring.nodes[3];
    const auto [e0, e1] = edge.getMBE0s();
    // Corner 3 of each is corner 0 of the next, round to the first, so neighbours share a triangle
    // on the diagonal.
    if (diagonal == RingDiagonal::Odd)
        return {{{r0, r1, r3, e1}, {e1, r1, r3, r2}, {r2, r1, r3, e0}, {e0, r1, r3, r0}}};
    return {{{e0, r0, r2, r3}, {r3, r0, r2, e1}, {e1, r0, r2, r1}, {r1, r0, r2, e0}}};
}

} // namespace tessara::mesher
