#pragma once

#include "host/model/kernel/boundary.h"

namespace tessara::host {

ParameterBox parameterBoxOf(const TopoDS_Face& face);

/// Gives a quick estimate of the volume, within about 0.1 %, and throws ModelError unless it is positive. The reader
/// turns an inverted solid right side out, so one that still fails is misshapen, and nothing tells which way its faces
/// should point.
double requireVolume(const TopoDS_Shape& solid);
double volumeOf(const TopoDS_Shape& solid);
/// To about nine digits, or `quickly`, within about 0.1 %.
double areaOf(const Boundary::Face& face, bool quickly = false);
/// To the nearest point of the face's surface; infinite when that lies outside its edges.
double distanceToInterior(const Boundary::Face& face, const gp_Pnt& point);
/// Points within the face's edges, spread over it; at least one.
std::vector<gp_Pnt> innerPoints(const Boundary::Face& face);

} // namespace tessara::host
