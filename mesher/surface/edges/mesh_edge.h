// The mesh of the model's vertices and edges. It lives in the attributes of their masters.
#pragma once

#include "interfaces/topoid.h"
#include "mesher/foundation/status.h"

namespace tessara::mesher {

/// Gives the master of a vertex its node. Fails when that has one already.
Status meshVertexEntity(Topoid vertex);

/// Gives the master of an edge its list of `MBE1`, and its vertices their nodes, as far as they lack them. Every `MBE1`
/// runs from the master's start vertex toward its end vertex, but the list need not be in that order;
/// `MeshAttData::resolveMaster` tells the master and whether `edge` runs against it. A suppressed edge is left alone.
Status meshEdge(Topoid edge);

/// Releases the mesh edges of a model edge, and leaves it an empty list.
Status releaseEdgeMesh(Topoid edge);

} // namespace tessara::mesher
