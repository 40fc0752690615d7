/*
 * Turns a closed-form surface's normal to the side its host face uses, and stores the fields such
 * surfaces share. Both orientLike overloads only choose where on the host to compare; orientAt
 * evaluates the host there, projects that point onto this surface and compares the two normals.
 * The surface must therefore be placed before either is called.
 */
#include "mesher/geometry/analytic_surface.h"

#include "mesher/geometry/host_access.h"

#include <cmath>

namespace tessara::mesher {

Status AnalyticSurface::checkParameters(Uv uv, const char* context) const {
    constexpr double kSlack = 1e-6;
    if (!parameterRange().widened(kSlack).contains(uv))
        return fail(context, 0, " Input parameter(s) beyond limits ");
    return Status::Ok;
}

Status AnalyticSurface::orientLike(const QelEntity& face) {
    const QelSurfaceGeom* hostSurface = face.surfaceGeom();
    if (!hostSurface)
        return fail();
    Uv middle = hostRange(*hostSurface).middle();
    if (!std::isfinite(middle.v)) // a cylinder without ends
        middle.v = 0.0;
    return orientAt(face, *hostSurface, middle);
}

Status AnalyticSurface::orientLike(const QelEntity& face, const Point3& reference) {
    const QelSurfaceGeom* hostSurface = face.surfaceGeom();
    if (!hostSurface)
        return fail();
    return orientAt(face, *hostSurface, hostProject(*hostSurface, reference, {0.0, 0.0}).uv);
}

Status AnalyticSurface::orientAt(const QelEntity& face, const QelSurfaceGeom& hostSurface, Uv hostUv) {
    SurfacePoint own;
    Vector3 ownNormal;
    TS_TRY(projectWithNormal(kNoStartUv, hostPoint(hostSurface, hostUv), own, ownNormal));
    // A face of opposite sense points against its host surface's normal, hence the sign.
    const Vector3 faceNormal = hostNormal(hostSurface, hostUv) * (face.sameSense() ? 1.0 : -1.0);
    // Only the sign counts; a product of exactly zero keeps the present sense.
    if (ownNormal.dot(faceNormal) < 0.0)
        flipSense();
    return Status::Ok;
}

void AnalyticSurface::savePlacement(TSArchive& archive) const {
    PersistentSurface::save(archive);
    frame_.save(archive);
}

// Reads in the order savePlacement writes; changing one alone would misread every later field.
void AnalyticSurface::restorePlacement(TSArchive& archive, int version) {
    PersistentSurface::restore(archive, version);
    frame_.restore(archive, version);
}

} // namespace tessara::mesher
