#include "mesher/geometry/cyl_surf.h"

#include "mesher/foundation/angles.h"
#include "mesher/geometry/host_access.h"

#include <cmath>

namespace tessara::mesher {

Status CylSurf::setUp(const Point3& origin, double radius, double height, const Vector3& axis, bool sense) {
    // The parameter u is divided by the radius.
    if (!(radius > 0.0))
        return fail();
    TS_TRY(frame_.fromAxis(origin, kAxisZ, axis));
    radius_ = radius;
    height_ = height;
    setSense(sense);
    return Status::Ok;
}

Status CylSurf::setUpUnbounded(const Point3& origin, double radius, const Vector3& axis, bool sense) {
    return setUp(origin, radius, HUGE_VAL, axis, sense);
}

void CylSurf::setFrom(const CoordSystem& frame, double radius, double height, bool sense) {
    frame_ = frame;
    radius_ = radius;
    height_ = height;
    setSense(sense);
}

bool CylSurf::define(const Point3& origin, double radius, double height, const Vector3& axis, bool sense) {
    return setUp(origin, radius, height, axis, sense) == Status::Ok;
}

bool CylSurf::defineUnbounded(const Point3& origin, double radius, const Vector3& axis, bool sense) {
    return setUpUnbounded(origin, radius, axis, sense) == Status::Ok;
}

Status CylSurf::init(const QelEntity& face) {
    const auto* cylinder = face.dataAs<QelCylinderData>();
    if (!cylinder)
        return fail();
    TS_TRY(setUpUnbounded(Point3(cylinder->axisPoint()), std::abs(cylinder->radius()), Vector3(cylinder->axis()),
                          face.sameSense()));
    TS_TRY(orientLike(face));
    return Status::Ok;
}

double CylSurf::clampedHeight(double v) const {
    return height_ == HUGE_VAL ? v : Interval{0.0, height_}.clamp(v);
}

Status CylSurf::evaluate(Uv uv, Point3& point) const {
    if (checkParameters(uv, "SURFACE") == Status::Failed)
        return Status::Failed;
    const double theta = wrapAnglePi(uv.u / radius_);
    point = frame_.toGlobal({radius_ * std::cos(theta), radius_ * std::sin(theta), clampedHeight(uv.v)});
    return Status::Ok;
}

Status CylSurf::evaluateNormal(Uv uv, Point3& point, Vector3& normal) const {
    if (evaluate(uv, point) == Status::Failed)
        return Status::Failed;
    normal = oriented(point - frame_.toGlobal({0.0, 0.0, clampedHeight(uv.v)}));
    return Status::Ok;
}

Status CylSurf::project(Uv /*start*/, const Point3& target, SurfacePoint& nearest) const {
    const Point3 local = frame_.toLocal(target);
    const Bearing bearing = bearingAboutZ(local).value_or(Bearing{});
    nearest.uv = {bearing.angle() * radius_, clampedHeight(local.z)};
    nearest.point = frame_.toGlobal({bearing.cosine * radius_, bearing.sine * radius_, nearest.uv.v});
    return Status::Ok;
}

UvRange CylSurf::parameterRange() const {
    constexpr double kSeamOverlap = 1e-6;
    const double halfTurn = kPi * radius_ * (1.0 + kSeamOverlap);
    return {{-halfTurn, halfTurn}, {-HUGE_VAL, height_}};
}

bool CylSurf::save(TSArchive& archive) const {
    savePlacement(archive);
    archive.writeDouble(radius_);
    archive.writeDouble(height_);
    for (const double value : reserved_)
        archive.writeDouble(value);
    return !archive.failed();
}

bool CylSurf::restore(TSArchive& archive, int version) {
    restorePlacement(archive, version);
    archive.readDouble(radius_);
    archive.readDouble(height_);
    for (double& value : reserved_)
        archive.readDouble(value);
    return !archive.failed();
}

} // namespace tessara::mesher
