// Bounds on the Jacobian of a curved element over the whole element, not only at sample points.
//
// The derivatives of a quadratic map are linear in the barycentric coordinates. So the Jacobian determinant of a
// 10-node tetrahedron is a cubic, and the normal t1 x t2 of a 6-node triangle a quadratic; in Bezier form each lies
// within the range (for the normal, the convex hull) of its coefficients, and equals the coefficients at the corners.
// Where that does not decide a question, the same is asked of smaller parts of the element, whose coefficients lie
// closer to the function.
#pragma once

#include "mesher/entities/shape_measures.h"

namespace tessara::mesher {

/// The derivatives of a position by three reference coordinates.
using JacobianMatrix = std::array<Vector3, 3>;
/// The Jacobians at the corners of the reference tetrahedron, or of a part of it.
using JacobianPatch = std::array<JacobianMatrix, 4>;

inline double determinant(const JacobianMatrix& j) {
    return j[0].dot(j[1].cross(j[2]));
}

/// The patch of the whole element.
JacobianPatch cornerJacobians(const Tet10& nodes);

/// The eight parts into which the mid-edge points cut a patch, each in the scale of the whole.
std::array<JacobianPatch, 8> subdividePatch(const JacobianPatch& patch);

/// The 20 Bezier coefficients of the determinant over the patch; the corners' own are the first four.
std::array<double, 20> determinantCoefficients(const JacobianPatch& patch);

/// The largest determinant over the smallest, taken throughout the element, decided against `limit`: a value at most
/// `limit` bounds the ratio from above, and a value above it is exceeded by the ratio or stands for one that could not
/// be shown to be within it. Infinite when the determinant vanishes or changes sign; a negative element is measured
/// as its mirror image.
double tetJacobianRatioBound(const Tet10& nodes, double limit);

/// The least Bezier coefficient of the determinant over the largest magnitude of one: 1 for a straight element, and
/// a lower bound on the least determinant over the largest. Continuous in the nodes, so fit for an optimiser.
double jacobianCoefficientSpread(const Tet10& nodes);

/// The same for the area element |t1 x t2| of a 6-node triangle, which must also face the way of its corners'
/// normal throughout, else the ratio is infinite.
double triJacobianRatioBound(const Tri6& nodes, double limit);

} // namespace tessara::mesher
