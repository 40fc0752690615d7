#pragma once

#include "host/solver/problem.h"

namespace tessara::host {

/// Nodes that share one displacement along a unit axis.
struct Pin {
    Vec3 axis;
    /// Ascending.
    std::vector<int> nodes;
};

/// The problem's pins with their axes. Pins that touch and are parallel, such as the halves of one hole, become one.
std::vector<Pin> findPins(const Problem& problem);

/// Throws `NoSolution` when the supports leave a rigid-body motion free. This is decided on the geometry, since a
/// factorisation can take the rounding noise of a singular matrix for a small stiffness.
void requireRestraint(const Problem& problem, const std::vector<Pin>& pins);

} // namespace tessara::host
