#pragma once

#include "mesher/surface/triangulator/front.h"

namespace tessara::mesher::triangulator {

/// Changes the mesh around a front edge for which no trial found a triangle: takes triangles away, or splits the edge
/// or the one that faces it. The edge goes back on the queue. `retry` says that it is still there, its frame valid, and
/// worth trying again at once.
Status recoverFrontEdge(Front& front, const EdgeFrame& frame, bool& retry);

} // namespace tessara::mesher::triangulator
