#pragma once

#include "mesher/entities/mbe3.h"
#include "mesher/entities/smoothing_passes.h"
#include "mesher/foundation/pointer_queue.h"

namespace tessara::mesher {

/// Of the shape metrics.
using TetStatistics = QualityStatistics;

TetStatistics measureTets(const PointerQueue<MBE3>& tets);

/// Smooths the queued nodes, pass after pass, until the metrics of `tets` stop improving. Fails on a cancel too.
/// With output on, each pass adds a row to the quality table.
Status smoothVolumeNodes(const PointerQueue<MBE0>& nodes, const PointerQueue<MBE3>& tets);

} // namespace tessara::mesher
