// Candidate points inside a closed boundary for the advancing front. They are made with `new`, classified on the
// volume, and belong to the point bins that receive them: whoever keeps the bins deletes what is left in them.
#pragma once

#include "mesher/entities/mbe2.h"
#include "mesher/foundation/allocation_failure.h"
#include "mesher/foundation/bins_xyz.h"
#include "mesher/foundation/pointer_queue.h"

namespace tessara::mesher {

/// A new candidate point at `at` on the volume, handed to the bins, which own it from then on.
Status addCandidatePoint(BinsXYZ<MBPoint>& pointBins, const Point3& at, Topoid volume, bool movable,
                         const AllocationMessage& onFailure);

/// Fills the boundary held by `faceBins` with movable points about `spacing` apart: layers across its longest extent,
/// lines in each layer, and points along the parts of each line that lie inside. Fails on a cancel.
Status genInternalPoints(Topoid volume, const BinsXYZ<MBE2>& faceBins, double spacing, BinsXYZ<MBPoint>& pointBins);

/// Moves every movable point a fifth of the way to the mean of the points within `spacing` of it, itself included.
Status relaxInternalPoints(BinsXYZ<MBPoint>& pointBins, double spacing);

/// Puts points along the inward normals of the front faces that need them, up to the first face that the normal meets:
/// with `poorOnly`, the faces of quality at most 0.2; else all but the large flat ones of fair quality. `count` is the
/// number of faces taken. With `report`, progress is reported under the stage of interior points.
Status genFaceNormalPoints(Topoid volume, bool poorOnly, bool report, int& count, const PointerQueue<MBE2>& faces,
                           const BinsXYZ<MBE2>& faceBins, BinsXYZ<MBPoint>& pointBins);

} // namespace tessara::mesher
