#pragma once

// What the kernel itself says of a solid, apart from how this program restates its geometry.

#include "host/model/kernel/boundary.h"

namespace tessara::host {

/// The widest gap that the kernel's own data allows between a face and its edges: the deviation of each edge's curve
/// on the face from its curve in space, the gaps at the ends of the edges, and the tolerances of the face, its edges
/// and their vertices.
double widestKernelGap(const Boundary::Face& face);

/// Whether the kernel's own check finds nothing wrong with the solid.
bool isKernelValid(const TopoDS_Shape& solid);

} // namespace tessara::host
