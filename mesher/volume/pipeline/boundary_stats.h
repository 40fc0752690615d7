#pragma once

#include "mesher/entities/mbe2.h"
#include "mesher/foundation/pointer_list.h"

#include <cmath>

namespace tessara::mesher {

/// Of the corner triangles of a closed boundary. A triangle's cross is twice its area.
struct BoundaryStats {
    double meanCross = 0.0;
    double minCross = HUGE_VAL;
    double minRatio = HUGE_VAL; ///< of area to squared edge lengths; 10 for an equilateral triangle
    /// Six times the volume on the growth sides. A triangle that grows on both sides adds nothing.
    double sixVolume = 0.0;
    Box box;
};

/// Fails for an empty list, and for a triangle whose three corners coincide.
Status boundaryFaceStats(const PointerList<MBE2>& faces, BoundaryStats& stats);

/// The boundary's stats, with the volume's box grown to hold the boundary, as a fill starts; fails also for a volume
/// without attributes.
Status startVolumeFill(Topoid volume, const PointerList<MBE2>& faces, BoundaryStats& stats);

} // namespace tessara::mesher
