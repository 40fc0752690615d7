// Removing the two kinds of flat tetrahedron. A repair is made only when every tetrahedron it creates is better than
// the worst that it replaces; one that is not made leaves the mesh as it was and is no failure.
#pragma once

#include "mesher/entities/mbe3.h"
#include "mesher/foundation/pointer_queue.h"

namespace tessara::mesher {

/// Repairs the slivers and caps among `tets`, the worst first. The queue may change meanwhile. Fails on a cancel too.
Status improveSortedElements(const PointerQueue<MBE3>& tets, const LinkSets& links);

/// Splits the two edges that nearly cross at one new node, unless both lie on the model's surface.
Status repairSliver(MBE3& tet, const LinkSets& links);

/// Moves the apex into the opposite triangle, unless it lies on the model's surface.
Status repairCap(MBE3& tet, const LinkSets& links);

} // namespace tessara::mesher
