// Corners where two model edges meet so sharply that the trials would only find slivers.
#pragma once

#include "mesher/surface/triangulator/closing.h"

namespace tessara::mesher::triangulator {

/// The model edges that make a sharp corner with the front edge; either may be null.
struct SharpCorners {
    MBE1* atA = nullptr;
    MBE1* atB = nullptr;

    bool any() const { return atA || atB; }
};

/// Builds the triangle between the two edges of the corner or, when that would be poor, splits the longer of them.
Status closeSharpCorner(Front& front, EdgeFrame& frame, const SharpCorners& corners, Closing& outcome);

} // namespace tessara::mesher::triangulator
