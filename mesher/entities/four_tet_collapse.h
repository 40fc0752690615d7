#pragma once

#include "mesher/entities/mbe3.h"

namespace tessara::mesher {

/// Replaces the four tetrahedra that enclose a movable node by one, unless that would be worse than the worst of them.
/// Any other node is left alone. Whether the node went shows in `MBE0::findById`.
Status collapseFourTetNode(MBE0& node, Topoid volume, TetQualityMode qualityMode, const LinkSets& links);

} // namespace tessara::mesher
