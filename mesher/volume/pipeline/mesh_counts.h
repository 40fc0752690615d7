#pragma once

#include "mesher/entities/mbe3.h"
#include "mesher/foundation/pointer_queue.h"

namespace tessara::mesher {

/// Ends a stage that worked on `tets` through `links`. When output is on, prints how many entities there are and
/// whether the tetrahedra account for them all. Then takes the links off the tetrahedra and all their parts, and
/// empties the link sets; the link objects are their owner's to destroy.
void reportMeshCounts(const PointerQueue<MBE3>& tets, LinkSets& links);

} // namespace tessara::mesher
