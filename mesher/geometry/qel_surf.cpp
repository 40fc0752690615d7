/*
 * Passes evaluation, normals and projection of a surface on to the host, and applies the face's
 * sense to the normals. Setting up stores the host surface and its parameter box and can sample a
 * grid of points; a surface set up from a face goes without the grid. Projection first picks a
 * start from the caller's value and the samples, then hands it to the host.
 */
#include "mesher/geometry/qel_surf.h"

#include "mesher/foundation/allocation_failure.h"
#include "mesher/geometry/host_access.h"

#include <cmath>
#include <new>

namespace tessara::mesher {

Status QelSurf::setUp(const QelSurfaceGeom& hostSurface, bool sense, int gridSize) {
    hostSurface_ = &hostSurface;
    hostBox_ = hostRange(hostSurface);
    // Without this a second set-up would append its samples to those of the earlier surface.
    samples_.clear();
    if (gridSize >= 2)
        TS_TRY(sampleGrid(gridSize));
    setSense(sense);
    return Status::Ok;
}

Status QelSurf::sampleGrid(int gridSize) {
    TS_TRY(reportingAllocation(AllocationMessages::of("QEL Surface", 0, " Cannot allocate memory for points "), [&] {
        samples_.reserve(static_cast<std::size_t>(gridSize) * gridSize);
        return Status::Ok;
    }));
    // A grid of 3 over u from 0 to 10 steps by 5 and takes 0, 5 and 10. The divisor is why setUp
    // asks for a size of at least 2.
    const double du = hostBox_.u.span() / (gridSize - 1);
    const double dv = hostBox_.v.span() / (gridSize - 1);
    for (int i = 0; i < gridSize; ++i) {
        for (int j = 0; j < gridSize; ++j) {
            const Uv uv = hostBox_.clamp({hostBox_.u.min + i * du, hostBox_.v.min + j * dv});
            samples_.push_back({hostPoint(*hostSurface_, uv), static_cast<float>(uv.u), static_cast<float>(uv.v)});
        }
    }
    return Status::Ok;
}

Status QelSurf::init(const QelEntity& face) {
    constexpr int kNoGrid = 1;
    const QelSurfaceGeom* hostSurface = face.surfaceGeom();
    if (!hostSurface)
        return fail();
    TS_TRY(setUp(*hostSurface, face.sameSense(), kNoGrid));
    return Status::Ok;
}

Status QelSurf::evaluate(Uv uv, Point3& point) const {
    point = hostPoint(*hostSurface_, uv);
    return Status::Ok;
}

Status QelSurf::evaluateNormal(Uv uv, Point3& point, Vector3& normal) const {
    point = hostPoint(*hostSurface_, uv);
    normal = oriented(hostNormal(*hostSurface_, uv));
    return Status::Ok;
}

Uv QelSurf::projectionStart(Uv given, const Point3& target) const {
    const bool usable = hostBox_.contains(given) && given.u != noStartParameter && given.v != noStartParameter;
    // A start outside the host's box, or with either value missing, is dropped; without samples
    // the host then gets kNoStartUv.
    Uv start = usable ? given : kNoStartUv;
    if (samples_.empty())
        return start;

    double best = usable ? target.squaredDistance(hostPoint(*hostSurface_, given)) : HUGE_VAL;
    for (const Sample& sample : samples_) {
        if (const double distance = target.squaredDistance(sample.point); distance < best) {
            best = distance;
            // Stored as a float, a parameter at the edge may have been rounded just outside the
            // box.
            start = hostBox_.clamp({sample.u, sample.v});
        }
    }
    return start;
}

Status QelSurf::project(Uv start, const Point3& target, SurfacePoint& nearest) const {
    nearest = hostProject(*hostSurface_, target, projectionStart(start, target));
    return Status::Ok;
}

UvRange QelSurf::parameterRange() const {
    constexpr double kMargin = 1e-5;
    return hostRange(*hostSurface_).widened(kMargin);
}

} // namespace tessara::mesher
