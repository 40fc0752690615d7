/*
 * Represents an unbounded plane as a frame whose z axis is the normal, which turns evaluation and
 * projection into changes between local and global coordinates. Whether the plane comes from a
 * point and a normal, two points, a host face or an archive, the data ends up in setFrame. The
 * sense is kept apart from the frame: it turns the normals handed out but moves no point or
 * parameter.
 */
#include "mesher/geometry/plane_surf.h"

#include "mesher/geometry/archive_values.h"
#include "mesher/geometry/host_access.h"

#include <cmath>

namespace tessara::mesher {

Status PlaneSurf::setFrame(const Point3& origin, const Vector3& normal) {
    TS_TRY(frame_.fromAxis(origin, kAxisZ, normal));
    return Status::Ok;
}

Status PlaneSurf::set(const Point3& point, const Vector3& normal) {
    TS_TRY(setFrame(point, normal));
    return Status::Ok;
}

Status PlaneSurf::setFromPoints(const Point3& origin, const Point3& onNormal) {
    TS_TRY(setFrame(origin, onNormal - origin));
    return Status::Ok;
}

bool PlaneSurf::defineFromPoints(const Point3& origin, const Point3& onNormal) {
    return setFromPoints(origin, onNormal) == Status::Ok;
}

bool PlaneSurf::define(const Point3& point, const Vector3& normal) {
    return set(point, normal) == Status::Ok;
}

Status PlaneSurf::init(const QelEntity& face) {
    const auto* plane = face.dataAs<QelPlaneData>();
    if (!plane)
        return fail();
    TS_TRY(set(Point3(plane->origin()), Vector3(plane->normal())));
    // Set after the frame has been accepted, so a face whose plane is refused leaves the old sense
    // in place too.
    setSense(face.sameSense());
    return Status::Ok;
}

Status PlaneSurf::evaluate(Uv uv, Point3& point) const {
    point = frame_.toGlobal({uv.u, uv.v, 0.0});
    return Status::Ok;
}

Status PlaneSurf::evaluateNormal(Uv uv, Point3& point, Vector3& normal) const {
    normal = oriented(frame_.zAxis());
    return evaluate(uv, point);
}

Status PlaneSurf::project(Uv /*start*/, const Point3& target, SurfacePoint& nearest) const {
    const Point3 local = frame_.toLocal(target);
    // Dropping local z is the whole projection: a target at local (3, 4, 7) gets u = 3 and v = 4.
    // No search is needed, so the start goes unused.
    nearest.uv = {local.x, local.y};
    return evaluate(nearest.uv, nearest.point);
}

UvRange PlaneSurf::parameterRange() const {
    return {{-HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, HUGE_VAL}};
}

bool PlaneSurf::save(TSArchive& archive) const {
    archive.writeDoubleTriple(origin().copyOut());
    archive.writeDoubleTriple(normal().copyOut());
    return !archive.failed();
}

bool PlaneSurf::restore(TSArchive& archive, int /*version*/) {
    const Point3 storedOrigin(readTriple(archive));
    const Vector3 storedNormal(readTriple(archive));
    setSense(true); // the stored normal is already the face's
    // A failed read stops before define, so the frame is not rebuilt from values that never
    // arrived.
    return !archive.failed() && define(storedOrigin, storedNormal);
}

} // namespace tessara::mesher
