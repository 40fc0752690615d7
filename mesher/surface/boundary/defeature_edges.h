#pragma once

#include "mesher/foundation/box.h"
#include "mesher/foundation/status.h"

namespace tessara::mesher {

/// Closes the narrow gaps and slivers of the boundary: a node that lies very near an edge of one of its faces is merged
/// into that edge, and edges shorter than `tolerance` are collapsed. `box` holds all edges.
Status defeatureEdges(double tolerance, const Box& box, double meanLength);

} // namespace tessara::mesher
