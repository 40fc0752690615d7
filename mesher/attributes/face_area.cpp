#include "mesher/attributes/face_area.h"

#include "mesher/attributes/mesh_att_data.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/angles.h"
#include "mesher/geometry/cone_surf.h"
#include "mesher/geometry/curve.h"
#include "mesher/geometry/cyl_surf.h"
#include "mesher/geometry/sph_surf.h"
#include "mesher/geometry/torus_surf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace tessara::mesher {

namespace {

/// Chords along each edge. A full circle in 64 of them encloses 0.16 % less than the circle.
constexpr int kChordsPerEdge = 64;
/// The largest gap, over the length of the boundary, at which a face's loops still count as closed: well above what the
/// tolerance of a model leaves at its vertices, far below what a seam given once leaves, a tenth of the boundary or
/// more.
constexpr double kClosureFraction = 1e-4;
/// How near a whole number of turns the loops of a face of revolution turn about its axis, in radians: the chords of
/// a turn add to it to the rounding of their angles.
constexpr double kTurningTolerance = 1e-6;

using ChordVisitor = std::function<void(const Point3&, const Point3&)>;

/// Calls `visit` on each chord of each edge of the face, in the direction in which the face runs along it. False
/// where a curve is missing or gives no point.
bool visitChords(const QelEntity& face, const ChordVisitor& visit) {
    for (const QelUse& use : face.downUses()) {
        const QelEntity& edge = use.usedEntity();
        if (edge.dimension() != kEdgeDimension)
            continue;
        const Curve* curve = attributeOf(edge).curve();
        if (!curve)
            return false;
        const Interval range = curve->range();
        std::array<Point3, kChordsPerEdge + 1> points;
        for (int i = 0; i <= kChordsPerEdge; ++i)
            if (curve->evaluate(range.min + range.span() * i / kChordsPerEdge, points[i]) != Status::Ok)
                return false;
        for (int i = 0; i < kChordsPerEdge; ++i) {
            if (use.sense())
                visit(points[i], points[i + 1]);
            else
                visit(points[i + 1], points[i]);
        }
    }
    return true;
}

struct Closure {
    Vector3 drift;    ///< The sum of the chords: zero for closed loops.
    double length{0}; ///< Of the chords.

    void add(const Point3& from, const Point3& to) {
        drift += to - from;
        length += to.distance(from);
    }
    bool closes() const { return drift.length() <= kClosureFraction * length; }
    /// Whether the loops close but for a gap along `axis`, such as a seam of a cylinder or a sphere given once.
    bool closesAlong(const Vector3& axis) const {
        return (drift - drift.dot(axis) * axis).length() <= kClosureFraction * length;
    }
};

std::optional<Point3> firstBoundaryPoint(const QelEntity& face) {
    for (const QelUse& use : face.downUses())
        if (const QelEntity& edge = use.usedEntity(); edge.dimension() == kEdgeDimension)
            if (const Curve* curve = attributeOf(edge).curve()) {
                Point3 point;
                if (curve->evaluate(curve->range().min, point) == Status::Ok)
                    return point;
            }
    return std::nullopt;
}

/// The length of the vector area: half the sum of the chords' moments about a point of the boundary.
double vectorArea(const QelEntity& face) {
    std::optional<Point3> origin;
    Vector3 twice;
    Closure closure;
    const bool evaluated = visitChords(face, [&](const Point3& from, const Point3& to) {
        const Point3& o = origin ? *origin : origin.emplace(from);
        twice += (from - o).cross(to - o);
        closure.add(from, to);
    });
    return evaluated && closure.closes() ? 0.5 * twice.length() : 0.0;
}

/// A surface of revolution about `axis` through `origin`. On it the area element is rho ds dtheta, with rho the
/// distance from the axis and s the arc length along the meridian, so that Green's theorem in (theta, s) gives the
/// area as the loop integral of F dtheta, F(s) being the moment of the meridian up to s, the integral of rho ds. A
/// meridian, such as a seam, adds nothing to it.
struct Revolution {
    Point3 origin;
    Vector3 axis;
    /// F at a point of the surface.
    std::function<double(const Point3&)> moment;
    /// F at each point of the axis that the surface reaches, which a face that turns about the axis holds.
    std::vector<double> momentsOnAxis;
    /// Beyond this no face of the surface reaches; infinite for an unbounded one.
    double wholeArea = HUGE_VAL;
    /// Whether F is continuous on the surface; that of a torus jumps on a circle of the tube.
    std::function<bool(const Point3&, const Point3&)> continuousAcross = [](const Point3&, const Point3&) {
        return true;
    };
};

/// The angle of a point about the axis, from an arbitrary direction square to it.
class Bearing {
public:
    Bearing(const Point3& origin, const Vector3& axis) : origin_(origin) {
        const Vector3 trial = std::abs(axis.x) < 0.9 ? Vector3{1.0, 0.0, 0.0} : Vector3{0.0, 1.0, 0.0};
        first_ = axis.cross(trial).normalized();
        second_ = axis.cross(first_);
    }
    double of(const Point3& point) const {
        const Vector3 offset = point - origin_;
        return std::atan2(offset.dot(second_), offset.dot(first_));
    }

private:
    Point3 origin_;
    Vector3 first_;
    Vector3 second_;
};

/// The angle from `from` to `to`, within half a turn either way.
double turnBetween(double from, double to) {
    return std::remainder(to - from, kTwoPi);
}

double axialOffset(const Revolution& surface, const Point3& point) {
    return (point - surface.origin).dot(surface.axis);
}

double distanceFromAxis(const Revolution& surface, const Point3& point) {
    const Vector3 offset = point - surface.origin;
    return (offset - offset.dot(surface.axis) * surface.axis).length();
}

std::optional<Revolution> cylinderOf(const CylSurf& cylinder) {
    Revolution surface{
        .origin = cylinder.frame().origin(), .axis = cylinder.frame().zAxis(), .moment = {}, .momentsOnAxis = {}};
    const double radius = cylinder.radius();
    surface.moment = [surface, radius](const Point3& point) { return radius * axialOffset(surface, point); };
    return surface;
}

std::optional<Revolution> coneOf(const ConeSurf& cone) {
    std::array<Point3, kMaxSingularPoints> apex;
    if (cone.getSingularPoints(apex) != Status::Ok)
        return std::nullopt;
    // Along the meridian from the apex rho grows in proportion to s, so that F is half their product.
    Revolution surface{.origin = apex[0], .axis = cone.frame().zAxis(), .moment = {}, .momentsOnAxis = {0.0}};
    surface.moment = [surface](const Point3& point) {
        return 0.5 * distanceFromAxis(surface, point) * point.distance(surface.origin);
    };
    return surface;
}

std::optional<Revolution> sphereOf(const SphSurf& sphere) {
    // The zone between two parallels has the area of the cylinder that they cut, so that F is R times the height.
    const double radius = sphere.radius();
    Revolution surface{.origin = sphere.frame().origin(),
                       .axis = sphere.frame().zAxis(),
                       .moment = {},
                       .momentsOnAxis = {radius * radius, -radius * radius},
                       .wholeArea = 2.0 * kTwoPi * radius * radius};
    surface.moment = [surface, radius](const Point3& point) { return radius * axialOffset(surface, point); };
    return surface;
}

/// The angle about the tube is measured within half a turn of `reference`'s, so that it jumps only on the circle of
/// the tube opposite that point.
std::optional<Revolution> torusOf(const TorusSurf& torus, const Point3& reference) {
    const double major = torus.majorRadius();
    const double minor = torus.minorRadius();
    if (!(major > minor))
        return std::nullopt;
    // With psi the angle about the tube from its outer equator, rho is R + r cos psi and ds is r dpsi.
    Revolution surface{.origin = torus.centre(),
                       .axis = torus.frame().zAxis(),
                       .moment = {},
                       .momentsOnAxis = {},
                       .wholeArea = kTwoPi * kTwoPi * major * minor};
    const auto angleAbout = [surface, major](const Point3& point) {
        return std::atan2(axialOffset(surface, point), distanceFromAxis(surface, point) - major);
    };
    const double around = angleAbout(reference);
    const auto tubeAngle = [angleAbout, around](const Point3& point) {
        return around + turnBetween(around, angleAbout(point));
    };
    surface.moment = [tubeAngle, major, minor](const Point3& point) {
        const double psi = tubeAngle(point);
        return minor * (major * psi + minor * std::sin(psi));
    };
    // A chord across the circle where the angle jumps turns by nearly a whole turn, far more than a quarter.
    surface.continuousAcross = [tubeAngle](const Point3& from, const Point3& to) {
        return std::abs(tubeAngle(to) - tubeAngle(from)) < 0.5 * kPi;
    };
    return surface;
}

std::optional<Revolution> revolutionOf(const Surface& surface, const Point3& reference) {
    switch (surface.surfaceKind()) {
    case SurfaceKind::Cylinder:
        return cylinderOf(static_cast<const CylSurf&>(surface));
    case SurfaceKind::Cone:
        return coneOf(static_cast<const ConeSurf&>(surface));
    case SurfaceKind::Sphere:
        return sphereOf(static_cast<const SphSurf&>(surface));
    case SurfaceKind::Torus:
        return torusOf(static_cast<const TorusSurf&>(surface), reference);
    default:
        return std::nullopt;
    }
}

/// The area of a face of revolution, or nothing where its loops leave it in doubt.
std::optional<double> revolvedArea(const QelEntity& face, const Revolution& surface) {
    const Bearing bearing(surface.origin, surface.axis);
    double integral = 0.0;
    double turning = 0.0;
    bool continuous = true;
    Closure closure;
    const bool evaluated = visitChords(face, [&](const Point3& from, const Point3& to) {
        const double dtheta = turnBetween(bearing.of(from), bearing.of(to));
        integral += 0.5 * (surface.moment(from) + surface.moment(to)) * dtheta;
        turning += dtheta;
        continuous = continuous && surface.continuousAcross(from, to);
        closure.add(from, to);
    });
    const double turns = std::round(turning / kTwoPi);
    if (!evaluated || !continuous || std::abs(turning - turns * kTwoPi) > kTurningTolerance ||
        !(closure.closes() || closure.closesAlong(surface.axis)))
        return std::nullopt;
    if (turns == 0.0)
        return std::min(std::abs(integral), surface.wholeArea);
    // Loops that turn about the axis enclose a point of it, at which F is the constant of the integral; where there
    // are two, the face holds one or the other, and the smaller area is the one that cannot be too large.
    std::optional<double> least;
    for (const double onAxis : surface.momentsOnAxis) {
        const double area = std::abs(integral - onAxis * turning);
        least = std::min(least.value_or(area), area);
    }
    return least ? std::optional(std::min(*least, surface.wholeArea)) : std::nullopt;
}

} // namespace

double faceAreaAtLeast(const QelEntity& face) {
    const double flat = vectorArea(face);
    const std::optional<Point3> reference = firstBoundaryPoint(face);
    if (const Surface* surface = attributeOf(face).surface(); surface && reference)
        if (const std::optional<Revolution> revolution = revolutionOf(*surface, *reference))
            if (const std::optional<double> area = revolvedArea(face, *revolution))
                return std::max(*area, flat);
    return flat;
}

} // namespace tessara::mesher
