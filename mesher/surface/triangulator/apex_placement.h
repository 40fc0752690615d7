#pragma once

#include "mesher/surface/triangulator/edge_frame.h"

namespace tessara::mesher::triangulator {

/// Moves `apex`, which lies in the tangent plane about `height` ahead of the front edge, onto the surface; its
/// parameters are the start of the search. False when the surface turns away or bulges too much on the way there.
bool placeApexOnSurface(const FaceSurface& face, const EdgeFrame& frame, double height, Corner& apex);

} // namespace tessara::mesher::triangulator
