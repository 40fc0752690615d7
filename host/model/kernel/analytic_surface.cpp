/*
 * Converts between points in space and the two parameters of an analytic surface. One set of
 * formulas serves all the turned kinds, because a cylinder has a half angle of 0 and a sphere a
 * radius of 0. point and parameters undo each other on the surface, up to full turns of an angle,
 * and nearest does the same as parameters but within a box.
 */
#include "host/model/kernel/analytic_surface.h"

#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Ax3.hxx>

namespace tessara::host {
namespace {

gp_XYZ toLocal(const gp_Ax2& frame, const gp_Pnt& point) {
    const gp_XYZ offset = point.XYZ() - frame.Location().XYZ();
    return {offset * frame.XDirection().XYZ(), offset * frame.YDirection().XYZ(), offset * frame.Direction().XYZ()};
}

/// The vector with components (radial, axial) in the half plane at angle u.
gp_XYZ inHalfPlane(const gp_Ax2& frame, double u, double radial, double axial) {
    return radial * std::cos(u) * frame.XDirection().XYZ() + radial * std::sin(u) * frame.YDirection().XYZ() +
           axial * frame.Direction().XYZ();
}

/// The v of the point of the meridian at angle u that is nearest to a point given in the frame.
double meridianParameter(const AnalyticSurface& surface, const gp_XYZ& local, double u) {
    // Signed offset from the circle of `radius`, measured in the half plane at u. For a cone of
    // radius 10 and half angle 30 degrees, a point 12 from the axis at height 0 gives 2, and so a
    // v of 2 * 0.5 = 1.
    const double radial = local.X() * std::cos(u) + local.Y() * std::sin(u) - surface.radius;
    if (surface.hasRoundMeridian())
        return std::atan2(local.Z(), radial);
    return radial * std::sin(surface.halfAngle) + local.Z() * std::cos(surface.halfAngle);
}

} // namespace

gp_Pnt AnalyticSurface::point(const gp_XY& uv) const {
    const gp_XYZ& origin = frame.Location().XYZ();
    const double u = uv.X(), v = uv.Y();
    if (kind == Kind::Plane)
        return origin + u * frame.XDirection().XYZ() + v * frame.YDirection().XYZ();
    if (hasRoundMeridian())
        return origin + inHalfPlane(frame, u, radius + tubeRadius * std::cos(v), tubeRadius * std::sin(v));
    return origin + inHalfPlane(frame, u, radius + v * std::sin(halfAngle), v * std::cos(halfAngle));
}

gp_Dir AnalyticSurface::normal(const gp_XY& uv) const {
    if (kind == Kind::Plane)
        return frame.Direction();
    // A cone's normal leans back against Z. At 30 degrees its (radial, axial) is (0.87, -0.5), at
    // right angles to the meridian's (0.5, 0.87).
    const double elevation = hasRoundMeridian() ? uv.Y() : -halfAngle;
    return inHalfPlane(frame, uv.X(), std::cos(elevation), std::sin(elevation));
}

gp_Pnt AnalyticSurface::apex() const {
    // Only for a cone: a half angle of 0 would divide by zero.
    return frame.Location().XYZ() - radius / std::tan(halfAngle) * frame.Direction().XYZ();
}

gp_XY AnalyticSurface::parameters(const gp_Pnt& point) const {
    const gp_XYZ local = toLocal(frame, point);
    if (kind == Kind::Plane)
        return {local.X(), local.Y()};
    const double u = std::atan2(local.Y(), local.X());
    return {u, meridianParameter(*this, local, u)};
}

gp_XY AnalyticSurface::nearest(const gp_Pnt& target, const ParameterBox& box) const {
    const gp_XYZ local = toLocal(frame, target);
    if (kind == Kind::Plane)
        return box.clamp({local.X(), local.Y()});
    // Every parallel is nearest at the same angle, so u can be settled before v.
    const double u = box.u.clampAngle(std::atan2(local.Y(), local.X()));
    // Takes the clamped u, not the target's own angle. Where the box holds u a quarter turn away
    // from the target, the target's radial part there is 0, and v follows from that.
    const double v = meridianParameter(*this, local, u);
    // A round meridian's v is an angle, where values a full turn apart are the same point; a
    // straight one's is a length.
    return {u, hasRoundMeridian() ? box.v.clampAngle(v) : box.v.clamp(v)};
}

Handle(Geom_Surface) AnalyticSurface::toKernel() const {
    const gp_Ax3 placement(frame);
    switch (kind) {
    case Kind::Cylinder:
        return new Geom_CylindricalSurface(placement, radius);
    case Kind::Cone:
        return new Geom_ConicalSurface(placement, halfAngle, radius);
    case Kind::Sphere:
        return new Geom_SphericalSurface(placement, tubeRadius);
    case Kind::Torus:
        return new Geom_ToroidalSurface(placement, radius, tubeRadius);
    case Kind::Plane:
        break;
    }
    return new Geom_Plane(placement);
}

} // namespace tessara::host
