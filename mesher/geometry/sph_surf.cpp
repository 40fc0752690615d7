/*
 * Describes a sphere by a frame at its centre and a radius, with longitude and latitude as
 * parameters. Evaluation turns these angles into frame coordinates, and projection goes the other
 * way in closed form, without a start value. The archive holds the placement first and then the
 * radius, an order that save and restore must share.
 */
#include "mesher/geometry/sph_surf.h"

#include "mesher/foundation/angles.h"
#include "mesher/geometry/host_access.h"

#include <cmath>

namespace tessara::mesher {

Status SphSurf::setUp(const Point3& centre, double radius, bool sense) {
    TS_TRY(frame_.fromAxis(centre, kAxisZ, {0.0, 0.0, 1.0}));
    radius_ = radius;
    setSense(sense);
    return Status::Ok;
}

bool SphSurf::define(const Point3& centre, double radius, bool sense) {
    return setUp(centre, radius, sense) == Status::Ok;
}

Status SphSurf::init(const QelEntity& face) {
    const auto* sphere = face.dataAs<QelSphereData>();
    if (!sphere)
        return fail();
    // The sign is removed because evaluate and project multiply by the radius; a negative one
    // would put points on the opposite side of the centre.
    TS_TRY(setUp(Point3(sphere->centre()), std::abs(sphere->radius()), face.sameSense()));
    TS_TRY(orientLike(face));
    return Status::Ok;
}

Status SphSurf::evaluate(Uv uv, Point3& point) const {
    if (checkParameters(uv, "Spherical surface") == Status::Failed)
        return Status::Failed;
    // The radius of the circle of latitude: on a sphere of radius 2, v = kPi / 6 gives about 1.73,
    // at height 1.
    const double fromAxis = radius_ * std::cos(uv.v);
    point = frame_.toGlobal({fromAxis * std::cos(uv.u), fromAxis * std::sin(uv.u), radius_ * std::sin(uv.v)});
    return Status::Ok;
}

Status SphSurf::evaluateNormal(Uv uv, Point3& point, Vector3& normal) const {
    if (evaluate(uv, point) == Status::Failed)
        return Status::Failed;
    normal = oriented(point - centre());
    return Status::Ok;
}

Status SphSurf::project(Uv /*start*/, const Point3& target, SurfacePoint& nearest) const {
    Vector3 ray = target - centre();
    if (!ray.normalize()) {
        nearest.uv = {0.0, 0.0};
        return evaluate(nearest.uv, nearest.point);
    }
    nearest.point = centre() + ray * radius_;
    const Point3 local = frame_.toLocal(nearest.point);
    // The square root is not negative, so v stays between -kPi / 2 and kPi / 2, as parameterRange
    // says. With radius 2, local (0, 2, 0) gives u = kPi / 2 and v = 0.
    nearest.uv = {std::atan2(local.y, local.x), std::atan2(local.z, std::sqrt(local.x * local.x + local.y * local.y))};
    return Status::Ok;
}

UvRange SphSurf::parameterRange() const {
    return {{-kPi, kPi}, {-0.5 * kPi, 0.5 * kPi}};
}

bool SphSurf::save(TSArchive& archive) const {
    savePlacement(archive);
    archive.writeDouble(radius_);
    return !archive.failed();
}

bool SphSurf::restore(TSArchive& archive, int version) {
    restorePlacement(archive, version);
    archive.readDouble(radius_);
    return !archive.failed();
}

} // namespace tessara::mesher
