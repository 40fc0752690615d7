#pragma once

#include "mesher/entities/mbe3.h"
#include "mesher/foundation/pointer_list.h"

namespace tessara::mesher {

/// Replaces the four tetrahedra that enclose a movable node by one, unless that would be worse than the worst of them.
/// Any other node is left alone. Whether the node went shows in `MBE0::findById`.
Status collapseFourTetNode(MBE0& node, Topoid volume, TetQualityMode qualityMode, const LinkSets& links);

/// The same for each of `nodes` in turn. The list is not updated: afterwards it may hold nodes that are gone.
Status collapseFourTetNodes(const PointerList<MBE0>& nodes, Topoid volume, TetQualityMode qualityMode,
                            const LinkSets& links);

} // namespace tessara::mesher
