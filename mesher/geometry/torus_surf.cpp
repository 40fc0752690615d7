/*
 * Converts between points and the two angles of a torus through a toroidal frame with the
 * coordinates tube radius, u and v. Evaluation sends the angles out through the frame; projection
 * brings the target in, keeps its angles and swaps its distance from the tube's centre for the
 * minor radius.
 */
#include "mesher/geometry/torus_surf.h"

#include "mesher/foundation/angles.h"
#include "mesher/geometry/host_access.h"

#include <cmath>

namespace tessara::mesher {
namespace {

constexpr const char* kContext = "Torus surface";
constexpr double kQuarterTurn = 90.0;
constexpr double kHalfTurn = 180.0;
constexpr double kFullTurn = 360.0;

} // namespace

Status TorusSurf::setUp(const Point3& centre, const Vector3& axis, double majorRadius, double minorRadius, bool sense) {
    TS_TRY(frame_.fromAxis(centre, kAxisZ, axis));
    frame_.setKind(CoordKind::Toroidal);
    // `pointAt` passes only the minor radius and the angles, so the frame must know the major
    // radius too; the two copies have to agree.
    frame_.setScales(majorRadius);
    majorRadius_ = majorRadius;
    minorRadius_ = minorRadius;
    setSense(sense);
    return Status::Ok;
}

bool TorusSurf::define(const Point3& centre, const Vector3& axis, double majorRadius, double minorRadius, bool sense) {
    defAxis_ = axis;
    return setUp(centre, axis, majorRadius, minorRadius, sense) == Status::Ok;
}

Status TorusSurf::init(const QelEntity& face) {
    const auto* torus = face.dataAs<QelTorusData>();
    if (!torus)
        return fail();
    TS_TRY(setUp(Point3(torus->centre()), Vector3(torus->axis()), std::abs(torus->majorRadius()),
                 std::abs(torus->minorRadius()), face.sameSense()));
    TS_TRY(orientLike(face));
    return Status::Ok;
}

Status TorusSurf::evaluate(Uv uv, Point3& point) const {
    if (checkParameters(uv, kContext) == Status::Failed)
        return Status::Failed;
    point = pointAt(uv);
    return Status::Ok;
}

Status TorusSurf::evaluateNormal(Uv uv, Point3& point, Vector3& normal) const {
    if (evaluate(uv, point) == Status::Failed)
        return Status::Failed;
    // This offset is as long as the minor radius, so a tube of radius zero has no normal.
    normal = oriented(point - tubeCentreAt(uv.u));
    if (!normal.normalize())
        return fail(kContext, 0, " Error, tried to normalize vector of zero magnitude ");
    return Status::Ok;
}

SurfacePoint TorusSurf::nearestOnMeridian(double u, const Point3& target) const {
    const Point3 tubeCentre = tubeCentreAt(u);
    const Vector3 outward = pointAt({u, 0.0}) - tubeCentre;
    const Vector3 upward = pointAt({u, kQuarterTurn}) - tubeCentre;
    const Vector3 offset = target - tubeCentre;
    // Both directions have the length of the minor radius, so it cancels: an offset of twice
    // `upward` gives v = 90.
    const Uv uv{u, angleDegrees(offset.dot(upward), offset.dot(outward))};
    return {uv, pointAt(uv)};
}

Status TorusSurf::project(Uv start, const Point3& target, SurfacePoint& nearest) const {
    const Point3 local = frame_.toLocal(target);
    const Uv uv{local.y, local.z};
    SurfacePoint best{uv, pointAt(uv)};

    // A tube wider than the ring reaches across the axis, so the opposite meridian may come nearer.
    if (minorRadius_ > majorRadius_ && std::abs(start.u - uv.u) > kQuarterTurn) {
        // With radii 1 and 3, a target at u = 0 in the equator plane, 1.5 from the axis, lands at
        // 4, which is 2.5 away. The meridian at 180 passes through 2, only 0.5 away, and wins.
        const SurfacePoint opposite = nearestOnMeridian(uv.u + kHalfTurn, target);
        if (target.squaredDistance(opposite.point) < target.squaredDistance(best.point))
            best = opposite;
    }
    nearest = best;
    return Status::Ok;
}

UvRange TorusSurf::parameterRange() const {
    // Two turns each way, so one point has several parameter pairs in range, such as u = -90 and u
    // = 270.
    return {{-kFullTurn, kFullTurn}, {-kFullTurn, kFullTurn}};
}

bool TorusSurf::save(TSArchive& archive) const {
    savePlacement(archive);
    archive.writeDouble(majorRadius_);
    archive.writeDouble(minorRadius_);
    return !archive.failed();
}

bool TorusSurf::restore(TSArchive& archive, int version) {
    // The reads must keep the order of the writes in `save`.
    restorePlacement(archive, version);
    archive.readDouble(majorRadius_);
    archive.readDouble(minorRadius_);
    return !archive.failed();
}

} // namespace tessara::mesher
