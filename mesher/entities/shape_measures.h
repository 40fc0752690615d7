// Measures of the shape of triangles and tetrahedra, from positions alone. Larger is better.
#pragma once

#include "mesher/foundation/status.h"
#include "mesher/foundation/vector3.h"

#include <array>
#include <optional>

namespace tessara::mesher {

/// Corners 0-2, then the mid-side points of the edges 0-1, 1-2, 2-0.
using Tri6 = std::array<Point3, 6>;
/// Corners 0-3, then the mid-side points of the edges 0-1, 1-2, 2-0, 0-3, 1-3, 2-3.
using Tet10 = std::array<Point3, 10>;

/// What every tetrahedron measure gives for the regular one.
inline constexpr double kRegularTetQuality = 20.0;

enum class TetQualityMode {
    Element = 0,       ///< volume over edge lengths, with curved edges
    InradiusRatio = 1, ///< corners only, and positive for the opposite orientation
};

/// Six times the signed volume: positive when (p1 - p0) x (p2 - p0) points toward p3.
inline double sixTetVolume(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3) {
    return (p1 - p0).cross(p2 - p0).dot(p3 - p0);
}

/// 1 for the equilateral triangle, 0 for collinear points, -100 for coincident ones.
double triQuality(const Point3& p0, const Point3& p1, const Point3& p2);

/// In 0..1, but 0.5 for the straight equilateral triangle. 0 when the triangle folds, its Jacobian varies too much, or
/// a mid-side point lies too far from its chord or from the plane of the corners.
double quadTriQuality(const Tri6& nodes);

/// Largest over smallest area element throughout the triangle, decided against `Parameter::MaxTriJacobianRatio`
/// (see `triJacobianRatioBound`); infinite when it vanishes or faces away from the corners' normal.
double quadTriJacobian(const Tri6& nodes);

/// By a three-point rule; where the triangle folds over it counts negatively.
double quadTriArea(const Tri6& nodes);

/// The largest distance of a mid-side point from the plane of the corners, over the chord of its edge.
double maxRelativeBulge(const Tri6& nodes);

/// The largest distance of a mid-side point from the middle of its chord.
double maxMidPointOffset(const Tri6& nodes);

/// 0 for a flat or inverted tetrahedron. Fails, with a quality of 0, when all four points coincide.
Status tetQualityLinear(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3, double& quality);

/// What the tetrahedra that may be built on one triangle (p0, p1, p2) have in common.
struct TetBase {
    TetBase(const Point3& p0, const Point3& p1, const Point3& p2);

    double squaredEdgeSum; ///< of the three sides
    Vector3 normal;        ///< (p1 - p0) x (p2 - p0)
    double offset;         ///< normal . p0
};

/// `tetQualityLinear` on a known base; minus infinity when all four points coincide.
double tetQualityOnBase(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3, const TetBase& base);

struct TetJacobian {
    /// Largest over smallest determinant throughout the element, decided against `Parameter::MaxTetJacobianRatio` (see
    /// `tetJacobianRatioBound`); infinite when it vanishes or changes sign, or when the volume is more than ten times,
    /// or less than a tenth of, that of the corners.
    double ratio = 0.0;
    double volume = 0.0;
};

/// The volume by the four Gauss points, of the magnitude of the determinant when `Option::JacobianAtCorners` is on (it
/// is then never negative). A finite ratio of a negative element is that of its mirror image.
TetJacobian quadTetJacobian(const Tet10& nodes);

/// `squaredEdgeSum` is over the six edges, along their curves. 0 when inverted or too distorted. A value above 20 is
/// folded back, so that a swollen element scores less, and may even score below 0.
double quadTetQuality(const Tet10& nodes, double squaredEdgeSum);

/// 60 times inradius over circumradius when (p0, p2, p1, p3) is positively oriented, else 0.
double tetInradiusQuality(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3);

/// 1 when `mid` is the middle of the chord from `a` to `b`, less the more lopsided or the farther off it lies; 0 when
/// two of the points coincide.
double midPointDeviation(const Point3& a, const Point3& mid, const Point3& b);

/// Where the line of a segment meets the plane of a triangle. Values lost in rounding are exactly 0.
struct SegmentCrossing {
    /// Proportional to the barycentric coordinates of the meeting point: all positive inside the triangle, provided the
    /// segment heads toward the plane.
    std::array<double, 3> weights{};
    /// Negative when the segment's far end lies beyond the plane, 0 in it, positive short of it.
    double farEnd = 0.0;
};

/// For the triangle (a, b, c), of either winding, and the segment from `p` to `q`. Nothing when `p` lies in the plane.
std::optional<SegmentCrossing> segmentTriangleIntersection(const Point3& a, const Point3& b, const Point3& c,
                                                           const Point3& p, const Point3& q);

} // namespace tessara::mesher
