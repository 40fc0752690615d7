// The determinant lies within the range of its 20 Bezier coefficients and equals four of them at the corners. Where
// those two facts do not settle the sign, the same is asked of eight smaller tetrahedra, whose coefficients lie four
// times closer to the determinant.

#include "mesher/volume/improve/jacobian_sign.h"

#include "mesher/entities/jacobian_bounds.h"

#include <algorithm>
#include <limits>

namespace tessara::mesher {

namespace {

constexpr int kMaxSubdivisions = 8;
/// How many roundings of a coordinate the determinant must survive.
constexpr double kRoundingReserve = 64.0;

bool allCoefficientsExceed(const JacobianPatch& patch, double margin) {
    return std::ranges::all_of(determinantCoefficients(patch), [&](double c) { return c > margin; });
}

bool exceedsThroughout(const JacobianPatch& patch, double margin, int subdivisionsLeft) {
    if (allCoefficientsExceed(patch, margin))
        return true;
    if (subdivisionsLeft == 0 || !std::ranges::all_of(patch, [&](const auto& j) { return determinant(j) > margin; }))
        return false;

    return std::ranges::all_of(subdividePatch(patch), [&](const JacobianPatch& part) {
        return exceedsThroughout(part, margin, subdivisionsLeft - 1);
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
