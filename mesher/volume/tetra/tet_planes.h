// The four planes of a tetrahedron, and whether a segment enters it.
#pragma once

#include "mesher/foundation/vector3.h"

#include <array>

namespace tessara::mesher {

/// Plane k is n_k . x = d_k. The normals are of unit length and point out of a tetrahedron of either orientation whose
/// planes are numbered as `tetFacePlaneOffsets` numbers them; a point is inside when n_k . x <= d_k for all four.
struct TetPlanes {
    std::array<Vector3, 4> normals;
    std::array<double, 4> offsets{};

    /// The values n_k . x - d_k: all at most 0 inside.
    std::array<double, 4> valuesAt(const Point3& x) const;
};

/// Plane 0 through q0, q1, q2; planes 1 to 3 through q3 and the pairs (q2, q1), (q0, q2), (q1, q0). Each offset is
/// reduced by `reduction`: a negative one moves the planes outward and so enlarges the tetrahedron. The normals point
/// outward when (q1 - q0) x (q2 - q0) points away from q3.
TetPlanes tetFacePlaneOffsets(const std::array<Point3, 4>& q, double reduction);

/// Whether the segment between ends with plane values `a` and `b` meets the tetrahedron: the part of the segment where
/// all four values are at most 0 is not empty.
bool segmentIntersectsTet(const std::array<double, 4>& a, const std::array<double, 4>& b);

} // namespace tessara::mesher
