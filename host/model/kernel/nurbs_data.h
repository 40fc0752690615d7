#pragma once

#include "interfaces/host_geometry.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <memory>

namespace tessara::host {

// The arrays of a spline that `clampedSpline` has made, as the engine reads them.

std::unique_ptr<QelNurbsCurveData> nurbsData(const Geom_BSplineCurve& spline, bool isClosed);
std::unique_ptr<QelNurbsSurfData> nurbsData(const Geom_BSplineSurface& spline);

} // namespace tessara::host
