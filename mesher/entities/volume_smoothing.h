#pragma once

#include "mesher/entities/mbe3.h"
#include "mesher/foundation/pointer_queue.h"

#include <limits>

namespace tessara::mesher {

/// Of the shape metrics of some tetrahedra. A metric that is not positive counts as 0.
struct TetStatistics {
    double average = 0.0;                                ///< over all of them
    double minimum = std::numeric_limits<double>::max(); ///< over those that are not 0
    int zeros = 0;
};

TetStatistics measureTets(const PointerQueue<MBE3>& tets);

/// Smooths the queued nodes, pass after pass, until the metrics of `tets` stop improving. Fails on a cancel too.
/// With output on, each pass adds a row to the quality table.
Status smoothVolumeNodes(const PointerQueue<MBE0>& nodes, const PointerQueue<MBE3>& tets);

} // namespace tessara::mesher
