// How `MBE1::split` shapes what it makes, for those that judge or imitate a split.
#pragma once

#include "mesher/entities/mbe2.h"

namespace tessara::mesher {

/// Whether the halves of the edge will get mid-side points on its geometry.
bool hasCurvedHalves(const MBE1& edge);

/// Whether the new edge across `face`, one of the triangles of `edge`, will be straight even on a curved surface.
bool hasPlanarPieces(const MBE2& face, const MBE1& edge);

/// Moves the point at which the edge is to be split onto the edge's geometry.
Status placeSplitPoint(const MBE1& edge, MBPoint& point);

} // namespace tessara::mesher
