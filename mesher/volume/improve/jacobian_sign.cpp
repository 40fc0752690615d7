// The Jacobian matrix of a 10-node element is linear in the barycentric coordinates, so its determinant is a cubic. In
// Bezier form that lies within the range of its 20 coefficients, and equals four of them at the corners. Where those
// two facts do not settle the sign, the same is asked of eight smaller tetrahedra, whose coefficients lie four times
// closer to the determinant.

#include "mesher/volume/improve/jacobian_sign.h"

#include <algorithm>
#include <limits>

namespace tessara::mesher {

namespace {

constexpr int kMaxSubdivisions = 8;
/// How many roundings of a coordinate the determinant must survive.
constexpr double kRoundingReserve = 64.0;

/// The derivatives of the position by the three reference coordinates.
using Jacobian = std::array<Vector3, 3>;
/// The Jacobians at the corners of the reference tetrahedron, or of a part of it.
using Patch = std::array<Jacobian, 4>;

/// The eight parts of a tetrahedron, by the numbering of `Tet10`. With the corners in this order, repeated subdivision
/// makes no more than three shapes.
constexpr std::array<std::array<int, 4>, 8> kParts{
    {{0, 4, 6, 7}, {4, 1, 5, 8}, {6, 5, 2, 9}, {7, 8, 9, 3}, {4, 6, 7, 8}, {4, 6, 5, 8}, {6, 7, 8, 9}, {6, 5, 8, 9}}};

Patch cornerJacobians(const Tet10& nodes) {
    // The element is the sum of l_i l_j control[i][j].
    std::array<std::array<Vector3, 4>, 4> control;
    for (int i = 0; i < 4; ++i)
        control[i][i] = nodes[i] - nodes[0];
    for (int edge = 0; edge < 6; ++edge) {
        const auto [i, j] = MBE3::kEdgeNodes[edge];
        control[i][j] = control[j][i] = (nodes[4 + edge] - nodes[0]) * 2.0 - (control[i][i] + control[j][j]) * 0.5;
    }
    Patch patch;
    for (int i = 0; i < 4; ++i)
        for (int axis = 0; axis < 3; ++axis)
            patch[i][axis] = (control[i][axis + 1] - control[i][0]) * 2.0;
    return patch;
}

double determinant(const Jacobian& j) {
    return j[0].dot(j[1].cross(j[2]));
}

/// The coefficient of l_i l_j l_k is the mean, over the orders of (i, j, k), of the determinant that takes one column
/// from each of those corners.
bool allCoefficientsExceed(const Patch& patch, double margin) {
    std::array<std::array<Vector3, 4>, 4> crossed;
    for (int j = 0; j < 4; ++j)
        for (int k = j; k < 4; ++k)
            crossed[j][k] = patch[j][1].cross(patch[k][2]) + patch[k][1].cross(patch[j][2]);
    for (int i = 0; i < 4; ++i)
        for (int j = i; j < 4; ++j)
            for (int k = j; k < 4; ++k) {
                const double sum =
                    patch[i][0].dot(crossed[j][k]) + patch[j][0].dot(crossed[i][k]) + patch[k][0].dot(crossed[i][j]);
                if (!(sum / 6.0 > margin))
                    return false;
            }
    return true;
}

bool exceedsThroughout(const Patch& patch, double margin, int subdivisionsLeft) {
    if (allCoefficientsExceed(patch, margin))
        return true;
    if (subdivisionsLeft == 0 || !std::ranges::all_of(patch, [&](const auto& j) { return determinant(j) > margin; }))
        return false;

    std::array<Jacobian, 10> at;
    std::ranges::copy(patch, at.begin());
    for (int edge = 0; edge < 6; ++edge) {
        const auto [i, j] = MBE3::kEdgeNodes[edge];
        for (int axis = 0; axis < 3; ++axis)
            at[4 + edge][axis] = (patch[i][axis] + patch[j][axis]) * 0.5;
    }
    return std::ranges::all_of(kParts, [&](const std::array<int, 4>& part) {
        return exceedsThroughout({at[part[0]], at[part[1]], at[part[2]], at[part[3]]}, margin, subdivisionsLeft - 1);
    });
}

/// A node that moves by d changes the determinant by about d times the squared size of the element.
double roundingMargin(const Tet10& nodes) {
    double reach = 0.0;
    double squaredSize = 0.0;
    for (const Point3& node : nodes) {
        reach = std::max(reach, node.maxAbsComponent());
        squaredSize = std::max(squaredSize, node.squaredDistance(nodes[0]));
    }
    return kRoundingReserve * std::numeric_limits<double>::epsilon() * reach * squaredSize;
}

} // namespace

bool hasPositiveJacobian(const Tet10& nodes) {
    return exceedsThroughout(cornerJacobians(nodes), roundingMargin(nodes), kMaxSubdivisions);
}

} // namespace tessara::mesher
