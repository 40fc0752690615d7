// The tetrahedra that the elementary swaps put in the place of others. All are positively oriented when the swap is
// geometrically possible.
#pragma once

#include "mesher/entities/replacement.h"

namespace tessara::mesher {

/// 2-3: three around the segment between the apexes of a triangle that has two tetrahedra. Corners 0 to 2 of each make
/// one of the three new triangles.
std::array<TetCorners, 3> fillThroughFace(const MBE2& face);

/// 3-2: two on the triangle of a ring of three.
std::array<TetCorners, 2> fillAcrossRing(const MBE1& edge, const TetRing& ring);

/// Whether the edge passes through the inside of the triangle of its ring of three.
bool piercesRingTriangle(const MBE1& edge, const TetRing& ring);

/// Of a ring of four: the one between the nodes 0 and 2, or 1 and 3.
enum class RingDiagonal { Even, Odd };

/// 4-4: four around a diagonal of a ring of four. Each has the diagonal as corners 1 and 2, so that corners 0 to 2 make
/// the four new triangles.
std::array<TetCorners, 4> fillAroundDiagonal(const MBE1& edge, const TetRing& ring, RingDiagonal diagonal);

} // namespace tessara::mesher
