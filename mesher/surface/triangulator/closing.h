// Finishing a front edge cheaply, against the front edges that already meet it.
#pragma once

#include "mesher/surface/triangulator/front.h"

namespace tessara::mesher::triangulator {

enum class Closing {
    LeftOpen,       ///< the edge needs the trials
    MadeTriangle,   ///< the edge is finished
    SplitFrontEdge, ///< the edge is gone, and its halves are queued
    SplitNeighbour, ///< the edge has a new neighbour, with which closing is worth another try
};

/// Notes the edge's neighbours in the frame. Fills the hole when they meet ahead of it, and deals with a sharp corner
/// of the boundary at either end.
Status closeOnNeighbours(Front& front, EdgeFrame& frame, Closing& outcome);

} // namespace tessara::mesher::triangulator
