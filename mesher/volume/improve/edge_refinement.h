// Splitting edges of a volume mesh only where the halves of its elements stay usable.
#pragma once

#include "mesher/entities/mbe3.h"
#include "mesher/foundation/pointer_queue.h"

#include <optional>

namespace tessara::mesher {

/// The least shape measure of the tetrahedra that splitting the edge at its mid-side point would make, with their new
/// edges curved on the model; infinite when there are none. Nothing when one of them would not measure more than
/// `limit`, or cannot be worked out.
std::optional<double> testEdgeSplit(MBE1& edge, double limit = 0.0);

/// `MBE1::split`, with links for all that it makes. A half that measures 0 is left for the post-processing to repair.
Status splitVolumeEdge(MBE1& edge, const LinkSets& links);

/// Splits, for each of `tets` from the worst up, the edge that gives the best halves, if those are all better than the
/// tetrahedron. The queue may change meanwhile. Fails on a cancel too.
Status refineWorstElements(const PointerQueue<MBE3>& tets, const LinkSets& links);

} // namespace tessara::mesher
