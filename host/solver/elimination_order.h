#pragma once

#include "host/solver/problem.h"

namespace tessara::host {

/// Every node, in an order of elimination that keeps the stiffness's factor sparse: the corners by nested dissection
/// of the graph of the elements' edges, and each mid-side node just before the earlier of its edge's ends, with which
/// it shares all its neighbours. Nodes of no element come last.
std::vector<int> orderNodes(const Problem& problem);

} // namespace tessara::host
