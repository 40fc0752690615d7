/*
 * Represents a cone by a frame at its base circle, with the z axis toward the apex, plus the base
 * radius and the apex distance. Slope values and host faces are first turned into two coaxial
 * circles, so `setUpFromCircles` alone derives the geometry. Evaluation scales the base radius
 * linearly along v, and projection drops the target onto a generator to get v back. Set-up must
 * succeed first, because evaluation divides by the apex distance.
 */
#include "mesher/geometry/cone_surf.h"

#include "mesher/foundation/angles.h"
#include "mesher/geometry/archive_values.h"
#include "mesher/geometry/host_access.h"

#include <cmath>

namespace tessara::mesher {
namespace {

/// A host cone whose radius is no larger is given by its apex.
constexpr double kApexRadius = 1e-10;

/// Within a squared distance from the apex of this times the distance between the circles, the normal is the axis.
constexpr double kApexZone = 1e-6;

} // namespace

// With radii 2 and 1 at distance 3, the apex lies 2 * 3 / 1 = 6 from the first centre. With radii
// 1 and 2 it lies 3 away, on the side opposite the second circle. Coinciding centres fail, as they
// give no axis direction.
Status ConeSurf::setUpFromCircles(const Point3& centre1, double radius1, const Point3& centre2, double radius2,
                                  bool sense) {
    if (!(std::abs(radius1 - radius2) > 0.0)) // a cylinder has no apex
        return fail();
    // An apex cannot be the base circle, since the apex distance would be 0. The swapped call
    // cannot swap again, because the radii differ.
    if (radius1 == 0.0)
        return setUpFromCircles(centre2, radius2, centre1, radius1, sense);

    const Vector3 towardApex = radius1 > radius2 ? centre2 - centre1 : centre1 - centre2;
    TS_TRY(frame_.fromAxis(centre1, kAxisZ, towardApex));
    baseRadius_ = radius1;
    secondRadius_ = radius2;
    circleDistance_ = towardApex.length();
    apexDistance_ = radius1 * circleDistance_ / std::abs(radius1 - radius2);
    apex_ = frame_.toGlobal({0.0, 0.0, apexDistance_});
    setSense(sense);
    return Status::Ok;
}

// `axis` need not have unit length, because the radius change uses the measured distance. For
// radius 10, a unit axis and slope -20, the first step gives 10 - 20 = -10 and is rejected; the
// second gives 10 - 2 = 8 and is used.
Status ConeSurf::setUpFromSlope(const Point3& base, double radius, const Vector3& axis, double numerator,
                                double denominator) {
    if (numerator == 0.0 || denominator == 0.0)
        return fail();
    // The second circle must not lie beyond the apex.
    for (const double stepPerRadius : {1e-1, 1e-2, 1e-3, 1e-4, 1e-5}) {
        const Point3 centre2 = base + axis * (radius * stepPerRadius);
        const double radius2 = radius + numerator * centre2.distance(base) / denominator;
        if (radius2 >= 0.0) {
            TS_TRY(setUpFromCircles(base, radius, centre2, radius2, true));
            return Status::Ok;
        }
    }
    return fail();
}

bool ConeSurf::defineFromSlope(const Point3& base, double radius, const Vector3& axis, double numerator,
                               double denominator) {
    definition_ = {base, axis, radius, numerator, denominator};
    return setUpFromSlope(base, radius, axis, numerator, denominator) == Status::Ok;
}

bool ConeSurf::defineFromCircles(const Point3& centre1, double radius1, const Point3& centre2, double radius2,
                                 bool sense) {
    return setUpFromCircles(centre1, radius1, centre2, radius2, sense) == Status::Ok;
}

Status ConeSurf::init(const QelEntity& face) {
    const auto* cone = face.dataAs<QelConeData>();
    if (!cone || cone->slopeNumerator() == 0.0 || cone->slopeDenominator() == 0.0)
        return fail();
    const double signedSlope = cone->slopeNumerator() / cone->slopeDenominator();
    const double slope = std::abs(signedSlope);
    // Turned so that the radius grows along `opening`, whatever the sign of the slope.
    Vector3 opening = Vector3(cone->axis()) * std::copysign(1.0, signedSlope);
    if (!opening.normalize())
        return fail();

    const Point3 centre(cone->axisPoint());
    const double radius = std::abs(cone->radius());
    if (radius > kApexRadius) {
        // The apex lies radius / slope back from the centre. For radius 4 and slope 0.5 that is 8,
        // so the second circle has radius 2 at distance 4.
        const Point3 halfwayToApex = centre - opening * (0.5 * radius / slope);
        TS_TRY(setUpFromCircles(centre, radius, halfwayToApex, 0.5 * radius, face.sameSense()));
    } else {
        // Here the centre is the apex, so the circles are taken 0.5 and 1 away from it, where the
        // radii are half the slope and the slope.
        TS_TRY(setUpFromCircles(centre + opening * 0.5, 0.5 * slope, centre + opening, slope, face.sameSense()));
    }
    // The base circle is safely away from the apex, where the host's normal means little.
    TS_TRY(orientLike(face, pointAt({0.0, 0.0})));
    return Status::Ok;
}

Point3 ConeSurf::pointAt(Uv uv) const {
    // The absolute value keeps the radius from turning negative past the apex: with base radius 2
    // and apex distance 6, v = 3 and v = 9 both give 1.
    const double radius = std::abs((1.0 - uv.v / apexDistance_) * baseRadius_);
    return frame_.toGlobal({radius * std::cos(uv.u), radius * std::sin(uv.u), uv.v});
}

Status ConeSurf::evaluate(Uv uv, Point3& point) const {
    point = pointAt(uv);
    return Status::Ok;
}

// For base radius 3 and apex distance 4, the point at u = 0, v = 0 has `toApex` (-3, 0, 4) in the
// frame. The double cross product is (12, 0, 9), so the natural normal is (0.8, 0, 0.6). At the
// apex that product vanishes, hence the separate case.
Status ConeSurf::evaluateNormal(Uv uv, Point3& point, Vector3& normal) const {
    point = pointAt(uv);
    const Vector3 toApex = apex_ - point;
    const Vector3 axis = frame_.zAxis();
    if (toApex.squaredLength() < kApexZone * circleDistance_) {
        normal = oriented(axis);
        return Status::Ok;
    }
    // The part of the axis that is perpendicular to the generator.
    normal = oriented(toApex.cross(axis.cross(toApex)));
    if (!normal.normalize())
        return fail();
    return Status::Ok;
}

Status ConeSurf::project(Uv /*start*/, const Point3& target, SurfacePoint& nearest) const {
    constexpr double kLeastX = 1e-32; // gives a point on the axis the angle 0, whatever the signs of its zeros
    const Point3 local = frame_.toLocal(target);
    const double u = std::atan2(local.y, std::abs(local.x) < kLeastX ? kLeastX : local.x);

    const Vector3 generator = pointAt({u, 0.0}) - apex_;
    // Targets past the apex are held at the apex, while values above 1 stay allowed. With apex
    // distance 6, a value of 0.5 gives v = 3 and 1.5 gives v = -3.
    const double fromApex = std::max(generator.dot(target - apex_) / generator.squaredLength(), 0.0); // 1 at the base
    nearest = {{u, apexDistance_ * (1.0 - fromApex)}, apex_ + generator * fromApex};
    return Status::Ok;
}

UvRange ConeSurf::parameterRange() const {
    return {{-kPi, kPi}, {0.0, apexDistance_}};
}

Status ConeSurf::getSingularPoints(std::span<Point3> points) const {
    if (points.empty())
        return fail();
    points.front() = apex_;
    return Status::Ok;
}

bool ConeSurf::save(TSArchive& archive) const {
    savePlacement(archive);
    writeDoubles(archive, baseRadius_, secondRadius_, circleDistance_, apex_.x, apex_.y, apex_.z, apexDistance_);
    return !archive.failed();
}

bool ConeSurf::restore(TSArchive& archive, int version) {
    restorePlacement(archive, version);
    readDoubles(archive, baseRadius_, secondRadius_, circleDistance_, apex_.x, apex_.y, apex_.z, apexDistance_);
    return !archive.failed();
}

} // namespace tessara::mesher
