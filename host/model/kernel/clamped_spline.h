#pragma once

#include "host/model/kernel/parameter_box.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>

namespace tessara::host {

// The engine's NURBS classes take splines that are clamped, not periodic, of degree 14 at most and with knots
// from 0 to 1. Each function answers that form of the piece given, or null when it is no spline or has none.

Handle(Geom_BSplineCurve) clampedSpline(const Handle(Geom_Curve) & curve, const Span& range);
Handle(Geom_BSplineSurface) clampedSpline(const Handle(Geom_Surface) & surface, const ParameterBox& box);

} // namespace tessara::host
