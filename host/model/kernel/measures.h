#pragma once

#include "host/model/kernel/boundary.h"

namespace tessara::host {

/// The solid, turned right side out if its faces all point into the material.
TopoDS_Shape rightSideOut(const TopoDS_Shape& solid);
double volumeOf(const TopoDS_Shape& solid);
double areaOf(const Boundary::Face& face);
/// To the face within its edges.
double distanceTo(const Boundary::Face& face, const gp_Pnt& point);
/// Points within the face's edges, spread over it; at least one.
std::vector<gp_Pnt> innerPoints(const Boundary::Face& face);

} // namespace tessara::host
