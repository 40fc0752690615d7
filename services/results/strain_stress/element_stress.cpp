/*
 * Turns the nodal coordinates and displacements of one tetrahedron into nodal strains and
 * stresses, with its volume and strain energy. The 4-node element is evaluated at one point and
 * the 10-node element at four, both through evaluatePoint, which adds to sums that start at zero.
 * tet10PointsToNodes then carries the values of the four points to the ten nodes. Node tables hold
 * three numbers per node, so the products take them as column-major matrices of three rows.
 */
#include "services/results/strain_stress/element_stress.h"

#include "interfaces/mesh.h"
#include "mesher/foundation/dense.h"

#include <algorithm>
#include <cmath>

namespace tessara::results {
namespace {

using namespace tensor_column;

/// For each node, its shape function's derivatives by (xi, eta, zeta), or by (x, y, z).
using Derivatives = std::array<double, 3 * kMostElementNodes>;

/// The corners' barycentric coordinates are (xi, zeta, eta, 1 - xi - eta - zeta); these are their derivatives.
constexpr Derivatives kLinearDerivatives{1, 0, 0, 0, 0, 1, 0, 1, 0, -1, -1, -1};

/// Integration point k of the 10-node element has the first share of corner k and the second of the others.
constexpr double kNearShare = 0.5854101966249685;
// Together with kNearShare it keeps 0.5854 + 3 * 0.1382 = 1, as the barycentric coordinates of a
// point must.
constexpr double kFarShare = 0.1381966011250105;

constexpr double barycentric(int point, int corner) {
    return point == corner ? kNearShare : kFarShare;
}

constexpr Derivatives quadraticDerivatives(int point) {
    Derivatives table{};
    for (int r = 0; r < 3; ++r) {
        const auto slope = [r](int corner) { return kLinearDerivatives[3 * corner + r]; };
        int node = 0;
        // A corner's function is L(2L - 1), so its derivative is 4L - 1 times that of L: the
        // factor is 1.3416 for the point's own corner and -0.4472 for the other three.
        for (; node < kTetCornerCount; ++node)
            table[3 * node + r] = (4.0 * barycentric(point, node) - 1.0) * slope(node);
        // A mid-edge function is 4 La Lb. The node index runs on from the corners, so the order of
        // kTet10EdgeCorners is the node order.
        for (const auto [a, b] : kTet10EdgeCorners)
            table[3 * node++ + r] = 4.0 * (barycentric(point, a) * slope(b) + barycentric(point, b) * slope(a));
    }
    return table;
}

constexpr std::array kQuadraticDerivatives{quadraticDerivatives(0), quadraticDerivatives(1), quadraticDerivatives(2),
                                           quadraticDerivatives(3)};

struct PointResult {
    Tensor strain;
    Tensor stress;
};

/// Evaluates one integration point, and adds its share to the element's volume and energy.
std::optional<PointResult> evaluatePoint(const ElementState& state, const ElementMaterial& material, int nodeCount,
                                         const Derivatives& natural, double weight, ElementResult& sums) {
    // The Jacobian, then room for its inverse.
    std::array<double, 18> block{};
    const std::span jacobian(block);
    // Entry (r, i) is the derivative of coordinate i by natural direction r, summed over the first
    // nodeCount nodes.
    mesher::matMulTransposedB(natural, state.coordinates, jacobian, 3, 3, 3, 3, 3, nodeCount);
    std::array<double, 3> normal;
    mesher::vecCross(jacobian.subspan<3, 3>(), jacobian.subspan<6, 3>(), normal);
    // The absolute value accepts either orientation of the nodes. The weights add up to the
    // reference tetrahedron's volume of 1/6, as one point of 1/6 or four of 1/24.
    const double volume = std::abs(mesher::vecDot(normal, jacobian.first<3>())) * weight;
    // The negated comparison also turns away a NaN volume. Nothing has been added to the sums at
    // this point.
    if (!(volume > 0.0) || !mesher::gaussJordan(block, 3, 3, mesher::kInvertMatrix))
        return std::nullopt;

    Derivatives physical;
    matMul(jacobian.last<9>(), natural, physical, 3, 3, 3, 3, nodeCount, 3);
    std::array<double, 9> gradient;
    mesher::matMulTransposedB(state.displacements, physical, gradient, 3, 3, 3, 3, 3, nodeCount);
    // Engineering shear adds both cross derivatives without halving, so the plain dot product of
    // strain and stress below gives the right energy.
    const auto shear = [&](int i, int j) { return gradient[i + 3 * j] + gradient[j + 3 * i]; };
    const Tensor total{gradient[0], gradient[4], gradient[8], shear(0, 1), shear(1, 2), shear(2, 0)};

    Tensor mechanical = total;
    // Free expansion changes lengths but not angles, so only the normal strains lose it: a total
    // of 0.003 with a thermal strain of 0.001 leaves 0.002 to cause stress.
    for (const int normalComponent : {kXX, kYY, kZZ})
        mechanical[normalComponent] -= material.thermalStrain;
    const Tensor stress = material.elasticity * mechanical;
    sums.volume += volume;
    sums.energy += 0.5 * mesher::vecDot(mechanical, stress) * volume;
    return PointResult{total, stress};
}

} // namespace

std::optional<ElementResult> tet4StrainStress(const ElementState& state, const ElementMaterial& material) {
    ElementResult result;
    const auto point = evaluatePoint(state, material, kTetCornerCount, kLinearDerivatives, 1.0 / 6.0, result);
    if (!point)
        return std::nullopt;
    // Strain is constant within this element, so the four corners share one value; the slots of
    // the other six nodes stay zero.
    for (int node = 0; node < kTetCornerCount; ++node) {
        std::ranges::copy(point->strain, &result.strains[node * kCount]);
        std::ranges::copy(point->stress, &result.stresses[node * kCount]);
    }
    return result;
}

std::optional<ElementResult> tet10StrainStress(const ElementState& state, const ElementMaterial& material) {
    ElementResult result;
    std::array<Tensor, 4> strains;
    std::array<Tensor, 4> stresses;
    for (std::size_t p = 0; p < kQuadraticDerivatives.size(); ++p) {
        const auto point =
            evaluatePoint(state, material, kTet10NodeCount, kQuadraticDerivatives[p], 1.0 / 24.0, result);
        // One flat point discards the whole element, including the volume and energy summed so
        // far.
        if (!point)
            return std::nullopt;
        strains[p] = point->strain;
        stresses[p] = point->stress;
    }
    tet10PointsToNodes(strains, result.strains);
    tet10PointsToNodes(stresses, result.stresses);
    return result;
}

void tet10PointsToNodes(const std::array<Tensor, 4>& points, std::span<double> nodes) {
    // Point k lies on the line from the centroid to corner k, this share of the way.
    constexpr double kReach = kNearShare - kFarShare;
    for (int i = 0; i < kCount; ++i) {
        // The mean is the linear field's value at the centroid. Points of 10, 0, 0, 0 have mean
        // 2.5, so corner 0 gets 2.5 + 7.5 / 0.4472 = 19.27 and the others -3.09, beyond the range
        // of the points.
        const double mean = 0.25 * (points[0][i] + points[1][i] + points[2][i] + points[3][i]);
        int node = 0;
        for (; node < kTetCornerCount; ++node)
            nodes[node * kCount + i] = mean + (points[node][i] - mean) / kReach;
        // These averages read the corner values just written, so the corners must come first.
        for (const auto [a, b] : kTet10EdgeCorners)
            nodes[node++ * kCount + i] = 0.5 * (nodes[a * kCount + i] + nodes[b * kCount + i]);
    }
}

void matMul(std::span<const double> a, std::span<const double> b, std::span<double> c, int lda, int ldb, int ldc,
            int rows, int columns, int inner) {
    for (int j = 0; j < columns; ++j) {
        for (int i = 0; i < rows; ++i) {
            // The output must not overlap a or b, whose entries are still read after the first
            // ones of c are written.
            double sum = inner < 0 ? c[i + j * ldc] : 0.0;
            for (int k = 0; k < std::abs(inner); ++k)
                sum += a[i + k * lda] * b[k + j * ldb];
            c[i + j * ldc] = sum;
        }
    }
}

} // namespace tessara::results
