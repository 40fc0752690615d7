// The exact test of whether a 10-node element is valid.
#pragma once

#include "mesher/entities/mbe3.h"

namespace tessara::mesher {

/// True only when the Jacobian determinant is positive at every point of the element, by more than the rounding of its
/// coordinates could undo. An element whose least determinant is within about 1e-5 of its variation from zero may be
/// refused although it is valid.
bool hasPositiveJacobian(const Tet10& nodes);

inline bool hasPositiveJacobian(const MBE3& tet) {
    return hasPositiveJacobian(tet.getNodePositions());
}

} // namespace tessara::mesher
