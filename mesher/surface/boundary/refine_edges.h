#pragma once

#include "mesher/foundation/box.h"
#include "mesher/foundation/status.h"

namespace tessara::mesher {

/// Splits the boundary edges that are long for their distance from another edge of one of their faces, or nearer to it
/// than `tolerance`, so that a narrow strip between them can be triangulated. `box` holds all edges. The setting
/// "tsmesh refinetimes" gives the number of passes.
///
/// When the edges end up shorter than the element size on average, that is lowered halfway to their mean length for
/// the rest of the run.
Status refineEdges(const Box& box, double tolerance, double meanLength);

} // namespace tessara::mesher
