/*
 * Scores triangles and tetrahedra, straight or with mid-side points, by setting an area or volume
 * against a matching power of the edge lengths, so that size drops out. A curved element must
 * first pass limits on folding, Jacobian spread and distortion, or it scores 0 before the formula
 * is reached. Curved areas and volumes are summed from tangents sampled at Gauss points. The
 * straight tetrahedron has one formula, used both for a known base and for four loose points.
 * Nothing is kept between calls, but the limits come from the mesher parameters, so a changed
 * parameter can change a score.
 */
#include "mesher/entities/shape_measures.h"

#include "mesher/attributes/options.h"
#include "mesher/attributes/parameters.h"
#include "mesher/entities/jacobian_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessara::mesher {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The factors that give the ideal shapes their scores.
constexpr double kTriScale = 3.464101616;
// The regular tetrahedron of edge 1 has 0.7071 as six times its volume and 6 as its squared edge
// sum, so 415.69 x 0.7071 / (6 x sqrt 6) = 20.
constexpr double kLinearTetScale = 415.6921934;
constexpr double kQuadTetScale = 2494.177083;
constexpr double kInradiusScale = 240.0;
constexpr double kCoincidentTriQuality = -100.0;

// What a valid curved element keeps to.
constexpr double kMinAreaBalance = 0.05;
constexpr double kMaxRelativeBulge = 0.4;
constexpr double kMaxVolumeRatio = 10.0;

/// A point of a simplex that has one barycentric coordinate `own` and all others `other`; one such for each corner.
struct SampleRule {
    double own;
    double other;
};
constexpr SampleRule kTriGauss{2.0 / 3.0, 1.0 / 6.0};
constexpr SampleRule kTetGauss{0.5854101966, 0.1381966011};
// A straight triangle of area A has the Jacobian 2A at all three points, so the sum gives 3 x 2A /
// 6 = A. With 1/24, four determinants of 6V give V in the same way.
constexpr double kTriGaussWeight = 0.1666666666667;
constexpr double kTetGaussWeight = 1.0 / 24.0;

/// The node between corners i and j; on the diagonal, the corner itself.
constexpr int kTriNodeBetween[3][3] = {{0, 3, 5}, {3, 1, 4}, {5, 4, 2}};
constexpr int kTetNodeBetween[4][4] = {{0, 4, 6, 7}, {4, 1, 5, 8}, {6, 5, 2, 9}, {7, 8, 9, 3}};

/// The tangents of a quadratic element, toward corners 1, 2, ... from corner 0, at the sample point of each corner.
///
/// With barycentric coordinates L, dx/dL_i = 4 sum_j L_j x_ij - x_i, where x_ij is the node between corners i and j.
/// Positions are taken from corner 0, so that a small element far from the origin loses no digits.
template <std::size_t Corners, std::size_t Nodes>
auto sampleTangents(const std::array<Point3, Nodes>& nodes, const int (&between)[Corners][Corners], SampleRule rule) {
    std::array<Vector3, Nodes> x;
    for (std::size_t i = 0; i < Nodes; ++i)
        x[i] = nodes[i] - nodes[0];
    // The part of dx/dL_i that all sample points share, with every L_j taken as `other`. What the
    // point's own corner weighs beyond that is added through `excess`.
    std::array<Vector3, Corners> common;
    for (std::size_t i = 0; i < Corners; ++i) {
        Vector3 sum;
        for (const int node : between[i])
            sum += x[node];
        common[i] = sum * (4.0 * rule.other) - x[i];
    }
    const double excess = 4.0 * (rule.own - rule.other);
    std::array<std::array<Vector3, Corners - 1>, Corners> tangents;
    for (std::size_t at = 0; at < Corners; ++at)
        for (std::size_t i = 1; i < Corners; ++i)
            tangents[at][i - 1] = common[i] - common[0] + (x[between[i][at]] - x[between[0][at]]) * excess;
    return tangents;
}

Vector3 cornerNormal(const Tri6& p) {
    return (p[1] - p[0]).cross(p[2] - p[0]);
}

/// Negative where the triangle faces away from its corners' normal.
std::array<double, 3> triJacobians(const Tri6& nodes, SampleRule rule) {
    const Vector3 reference = cornerNormal(nodes);
    std::array<double, 3> jacobians{};
    std::ranges::transform(sampleTangents(nodes, kTriNodeBetween, rule), jacobians.begin(), [&](const auto& t) {
        const Vector3 normal = t[0].cross(t[1]);
        // A normal at right angles to the reference counts as negative too, and so does every
        // normal when the corners are collinear and the reference is zero.
        return normal.dot(reference) > 0.0 ? normal.length() : -normal.length();
    });
    return jacobians;
}

std::array<double, 4> tetJacobians(const Tet10& nodes, SampleRule rule) {
    std::array<double, 4> jacobians{};
    std::ranges::transform(sampleTangents(nodes, kTetNodeBetween, rule), jacobians.begin(),
                           [](const auto& t) { return t[0].cross(t[1]).dot(t[2]); });
    return jacobians;
}

double linearTetMeasure(double sixVolume, double squaredEdgeSum) {
    return sixVolume > 0.0 ? kLinearTetScale * sixVolume / (squaredEdgeSum * std::sqrt(squaredEdgeSum)) : 0.0;
}

/// The sum of the squared normals of the four triangles that the mid-side points cut; nothing when one is turned over.
std::optional<double> subTriangleWeight(const Tri6& p) {
    const Vector3 middle = (p[4] - p[3]).cross(p[5] - p[3]);
    if (cornerNormal(p).dot(middle) < 0.0)
        return std::nullopt;
    double weight = middle.squaredLength();
    for (int i = 0; i < 3; ++i) {
        const Vector3 corner = (p[3 + i] - p[i]).cross(p[3 + (i + 2) % 3] - p[i]);
        if (!(corner.dot(middle) > 0.0))
            return std::nullopt;
        weight += corner.squaredLength();
    }
    return weight;
}

bool isWithinDistortionLimits(const Tri6& nodes, double subWeight) {
    const double cornerWeight = cornerNormal(nodes).squaredLength();
    // In a straight triangle each of the four normals is a quarter of the whole, so the weights
    // stand at 4 x 1/16 = 0.25 to 1, above the limit. Collinear corners give 0 here, which ends
    // the test before maxRelativeBulge has to normalize a zero normal.
    return std::min(subWeight, cornerWeight) / std::max(subWeight, cornerWeight) >= kMinAreaBalance &&
           quadTriJacobian(nodes) <= getMesherParameter(Parameter::MaxTriJacobianRatio) &&
           maxRelativeBulge(nodes) <= kMaxRelativeBulge &&
           maxMidPointOffset(nodes) <= getMesherParameter(Parameter::ChordalTolerance);
}

} // namespace

double triQuality(const Point3& p0, const Point3& p1, const Point3& p2) {
    const Vector3 a = p0 - p2;
    const Vector3 b = p1 - p2;
    const double squaredEdgeSum = a.squaredLength() + b.squaredLength() + p0.squaredDistance(p1);
    return squaredEdgeSum == 0.0 ? kCoincidentTriQuality : kTriScale * a.cross(b).length() / squaredEdgeSum;
}

double quadTriJacobian(const Tri6& nodes) {
    return triJacobianRatioBound(nodes, getMesherParameter(Parameter::MaxTriJacobianRatio));
}

double quadTriArea(const Tri6& nodes) {
    const auto [a, b, c] = triJacobians(nodes, kTriGauss);
    return kTriGaussWeight * (a + b + c);
}

double maxRelativeBulge(const Tri6& nodes) {
    const Vector3 normal = cornerNormal(nodes).normalized();
    double most = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double height = normal.dot(nodes[3 + i] - nodes[0]);
        most = std::max(most, height * height / nodes[i].squaredDistance(nodes[(i + 1) % 3]));
    }
    return std::sqrt(most);
}

// This is a length, not a ratio like maxRelativeBulge, so the limit it is held to depends on the
// size of the model.
double maxMidPointOffset(const Tri6& nodes) {
    double most = 0.0;
    for (int i = 0; i < 3; ++i)
        most = std::max(most, nodes[3 + i].squaredDistance(nodes[i].midpoint(nodes[(i + 1) % 3])));
    return std::sqrt(most);
}

double quadTriQuality(const Tri6& nodes) {
    const auto subWeight = subTriangleWeight(nodes);
    if (!subWeight || !isWithinDistortionLimits(nodes, *subWeight))
        return 0.0;

    double squaredSideSum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double side = nodes[3 + i].distance(nodes[i]) + nodes[3 + i].distance(nodes[(i + 1) % 3]);
        squaredSideSum += side * side;
    }
    // For a straight equilateral triangle of side 1 the weight is 0.1875 and the side sum 3, so
    // sqrt(12 x 0.1875 / 9) = 0.5.
    const double curved = std::sqrt(12.0 * *subWeight / (squaredSideSum * squaredSideSum));
    // Strong curving can push the value above 1. What lies beyond is then taken off, so 1.2 scores
    // 0.8 and anything from 2 up scores 0.
    const double folded = curved > 1.0 ? std::max(2.0 - curved, 0.0) : curved;
    return std::min(folded, triQuality(nodes[0], nodes[1], nodes[2]));
}

TetBase::TetBase(const Point3& p0, const Point3& p1, const Point3& p2)
    : squaredEdgeSum(p0.squaredDistance(p1) + p1.squaredDistance(p2) + p2.squaredDistance(p0)),
      normal((p1 - p0).cross(p2 - p0)), offset(normal.dot(asVector3(p0))) {}

// `base` must come from the same p0, p1 and p2 in the same order, because its normal decides which
// side counts as positive.
double tetQualityOnBase(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3, const TetBase& base) {
    const double squaredEdgeSum =
        p3.squaredDistance(p0) + p3.squaredDistance(p1) + p3.squaredDistance(p2) + base.squaredEdgeSum;
    // Measured from p0 rather than by the offset, so that a trial and the tetrahedron built from it agree to the bit.
    return squaredEdgeSum == 0.0 ? -kInfinity : linearTetMeasure(base.normal.dot(p3 - p0), squaredEdgeSum);
}

Status tetQualityLinear(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3, double& quality) {
    const double measure = tetQualityOnBase(p0, p1, p2, p3, TetBase(p0, p1, p2));
    quality = std::max(measure, 0.0);
    // Only the minus infinity for coincident points is below 0; a flat or inverted tetrahedron
    // measures 0 and returns Ok.
    return measure < 0.0 ? Status::Failed : Status::Ok;
}

TetJacobian quadTetJacobian(const Tet10& nodes) {
    const bool absolute = getMesherOption(Option::JacobianAtCorners);
    const std::array<double, 4> gauss = tetJacobians(nodes, kTetGauss);
    TetJacobian result{.ratio = tetJacobianRatioBound(nodes, getMesherParameter(Parameter::MaxTetJacobianRatio))};
    for (const double jacobian : gauss)
        result.volume += kTetGaussWeight * (absolute ? std::abs(jacobian) : jacobian);

    const double straight = std::abs(sixTetVolume(nodes[0], nodes[1], nodes[2], nodes[3])) / 6.0;
    // The zero tests come first and keep the quotients from dividing by zero. Taking the larger
    // quotient bounds a positive volume both ways: 12 against 1 fails, and so does 1 against 12.
    if (straight == 0.0 || result.volume == 0.0 ||
        std::max(straight / result.volume, result.volume / straight) > kMaxVolumeRatio)
        result.ratio = kInfinity;
    return result;
}

double quadTetQuality(const Tet10& nodes, double squaredEdgeSum) {
    const auto [ratio, volume] = quadTetJacobian(nodes);
    if (!(ratio <= getMesherParameter(Parameter::MaxTetJacobianRatio) && volume > 0.0))
        return 0.0;
    const double quality = volume * kQuadTetScale / (squaredEdgeSum * std::sqrt(squaredEdgeSum));
    // For example, 23 becomes 17 and 45 becomes -5.
    return quality > kRegularTetQuality ? 2.0 * kRegularTetQuality - quality : quality;
}

double tetInradiusQuality(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3) {
    const Vector3 e01 = p1 - p0, e02 = p2 - p0, e03 = p3 - p0, e12 = p2 - p1, e13 = p3 - p1, e23 = p3 - p2;
    const double twiceArea =
        e01.cross(e02).length() + e01.cross(e03).length() + e02.cross(e03).length() + e12.cross(e13).length();
    const double sixVolume = e02.cross(e01).dot(e03);
    // The products of opposite edges are the sides of a triangle whose area is 6 x volume x circumradius.
    const double a = e01.length() * e23.length();
    const double b = e12.length() * e03.length();
    const double c = e02.length() * e13.length();
    // By Heron's formula the root is four times that area, so 24 x volume x circumradius. With the
    // inradius as 3 x volume / surface, the result reduces to 60 x inradius / circumradius.
    const double divisor = twiceArea * std::sqrt((b + c - a) * (a + b + c) * (a + b - c) * (a - b + c));
    // Rounding may make the product under the root negative for nearly flat points. The root is
    // then NaN, `divisor > 0.0` is false, and the result is 0.
    return sixVolume > 0.0 && divisor > 0.0 ? kInradiusScale * sixVolume * sixVolume / divisor : 0.0;
}

double midPointDeviation(const Point3& a, const Point3& mid, const Point3& b) {
    const double chord = a.squaredDistance(b);
    const double toA = mid.squaredDistance(a);
    const double toB = mid.squaredDistance(b);
    if (chord == 0.0 || toA == 0.0 || toB == 0.0)
        return 0.0;
    // For a chord from 0 to 1 with `mid` at 0.25, the distances stand at 1 to 3 and the squared
    // offset is 0.0625, which gives 0.333 - 0.0625 = 0.271.
    return std::sqrt(std::min(toA, toB) / std::max(toA, toB)) - mid.squaredDistance(a.midpoint(b)) / chord;
}

std::optional<SegmentCrossing> segmentTriangleIntersection(const Point3& a, const Point3& b, const Point3& c,
                                                           const Point3& p, const Point3& q) {
    constexpr double kCoplanarFactor = 0.01;
    const double zero = getMesherParameter(Parameter::DegeneracyTolerance);
    const double sa = a.maxAbsComponent(), sb = b.maxAbsComponent(), sc = c.maxAbsComponent();
    const double sp = p.maxAbsComponent(), sq = q.maxAbsComponent();

    const Vector3 n = (b - p).cross(c - p);
    const double side = n.dot(a - p);
    if (std::abs(side) <= kCoplanarFactor * zero * std::max({sa, sb, sc, sp}))
        return std::nullopt;

    // Zeroes what is lost in rounding, by a bound that grows with the largest coordinate of the
    // points used. The sign is then turned to match `side`, which makes both windings give the
    // same result.
    const auto settled = [&](double value, std::initializer_list<double> sizes) {
        return std::abs(value) <= zero * std::max(sizes) ? 0.0 : side < 0.0 ? -value : value;
    };
    const Vector3 direction = q - p;
    const Vector3 m = (a - p).cross(direction);
    // Each weight is the volume that the segment's direction spans with the two other corners as
    // seen from p. `farEnd` repeats the formula of `side` with q for p, so a negative value means
    // that the plane lies between them.
    return SegmentCrossing{.weights = {settled(direction.dot(n), {sb, sc, sp, sq}),
                                       settled(m.dot(c - p), {sa, sc, sp, sq}),
                                       settled(-m.dot(b - p), {sa, sb, sp, sq})},
                           .farEnd = settled((b - q).cross(c - q).dot(a - q), {sa, sb, sc, sq})};
}

} // namespace tessara::mesher
