// Passes of swaps over a queue of triangles. With the queue's link among `links`, the triangles that a swap makes join
// the queue; a limit on the triangles taken, in proportion to those at the start, ends each pass all the same. All fail
// on a cancel, with the mesh whole.
#pragma once

#include "mesher/entities/mbe3.h"
#include "mesher/foundation/pointer_queue.h"

namespace tessara::mesher {

/// Makes, at each triangle, the first swap or pair of swaps that improves the worst tetrahedron it touches.
Status combinationSwapPass(PointerQueue<MBE2>& faces, Topoid volume, TetQualityMode mode, const LinkSets& links);

/// Flips those edges of the boundary triangles in the queue whose flip improves. Does nothing on a queue of one.
Status boundaryFlipPass(PointerQueue<MBE2>& faces, Topoid volume, const LinkSets& links);

/// Makes the first valid swap at each triangle that breaks the Delaunay property, and queues the triangles around it.
Status delaunaySwapPass(PointerQueue<MBE2>& faces, Topoid volume, TetQualityMode mode, const LinkSets& links);

/// Whether the node lies clearly inside the sphere through the corners. The tolerance grows with the fifth power of the
/// model size, so that around elements below about a thirtieth of the model nothing counts as inside.
bool insideCircumsphere(const MBE3& tet, const MBE0& node);

} // namespace tessara::mesher
