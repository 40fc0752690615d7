#pragma once

#include "mesher/entities/mbe3.h"
#include "mesher/foundation/pointer_queue.h"

namespace tessara::mesher {

/// Smooths the queued nodes, pass after pass, until the metrics of `tets` stop improving. Fails on a cancel too.
Status smoothVolumeNodes(const PointerQueue<MBE0>& nodes, const PointerQueue<MBE3>& tets);

} // namespace tessara::mesher
