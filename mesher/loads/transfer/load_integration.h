// The consistent nodal forces of distributed loads on quadratic edges and triangles. An integration stops at the first
// Gauss point where the triangle has no area or, in a wedge, no local coordinates are found.
#pragma once

#include "mesher/entities/shape_measures.h"
#include "mesher/foundation/vector3.h"

#include <array>

namespace tessara::mesher {

/// End 0, end 1, the mid-side node.
using Edge3 = std::array<Point3, 3>;
using FlatTriangle = std::array<Point3, 3>;
/// A force for each node, in the nodes' order.
using Edge3Forces = std::array<Vector3, 3>;
using Tri6Forces = std::array<Vector3, 6>;

Edge3Forces edgeLoad(const Edge3& edge, const Vector3& forcePerLength);

/// A positive pressure acts along the right-hand normal of the corners.
Tri6Forces facePressureLoad(const Tri6& triangle, double pressure);

Tri6Forces faceVectorLoad(const Tri6& triangle, const Vector3& forcePerArea);

/// A load on `piece`, which lies on or near `triangle`, carried over to the triangle's nodes along the normal at its
/// centroid.
Tri6Forces wedgeMappedLoad(const Tri6& triangle, const FlatTriangle& piece, const Vector3& forcePerArea);

/// The same for a pressure that is given at the corners of `piece` and acts along that normal.
Tri6Forces wedgeMappedPressure(const Tri6& triangle, const FlatTriangle& piece, const std::array<double, 3>& pressures);

} // namespace tessara::mesher
