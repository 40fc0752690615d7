#pragma once

#include "host/model/kernel/parameter_box.h"

#include <Geom_Surface.hxx>
#include <gp_Ax2.hxx>
#include <optional>

namespace tessara::host {

/// A plane, cylinder, cone, sphere or torus in a right-handed frame, with positive radii.
///
/// A plane's parameters are lengths along X and Y, and its normal is Z. The others turn a meridian about Z:
/// u is the angle from X, and the normal points away from the axis, the centre or the middle of the tube.
/// Their v is the length along a straight meridian, or the angle from the equator on a round one.
struct AnalyticSurface {
    enum class Kind { Plane, Cylinder, Cone, Sphere, Torus };

    Kind kind = Kind::Plane;
    gp_Ax2 frame;
    double radius = 0;     ///< Of a cylinder; of a cone at the origin; a torus's major radius. 0 for a sphere.
    double halfAngle = 0;  ///< Of a cone, which opens along Z.
    double tubeRadius = 0; ///< A sphere's radius, a torus's minor radius.

    bool hasRoundMeridian() const { return kind == Kind::Sphere || kind == Kind::Torus; }
    gp_Pnt point(const gp_XY& uv) const;
    gp_Dir normal(const gp_XY& uv) const;
    gp_Pnt apex() const;

    /// The parameters of a point of the surface, with angles in [-pi, pi].
    gp_XY parameters(const gp_Pnt& point) const;
    /// The parameters of the point within `box` that is nearest to `target`.
    gp_XY nearest(const gp_Pnt& target, const ParameterBox& box) const;
    /// The same surface, with the same parameters, as the kernel's.
    Handle(Geom_Surface) toKernel() const;
};

/// The piece of a kernel surface that a face covers, restated on an analytic surface.
struct AnalyticPatch {
    AnalyticSurface surface;
    ParameterBox box;
    bool keepsNormal = true; ///< Whether the normal points as the kernel surface's does.
};

/// The analytic form of `box` on `surface`, also where that is a swept line or circle. The origin of a plane or
/// cylinder lies by the patch, and that of a cone at its wide end. A torus that reaches its axis has none.
std::optional<AnalyticPatch> analyticPatch(const Handle(Geom_Surface) & surface, const ParameterBox& box);

} // namespace tessara::host
