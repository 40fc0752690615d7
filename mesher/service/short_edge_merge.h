#pragma once

#include "mesher/service/defeature_sets.h"

namespace tessara::mesher {

/// Whether the edge is shorter than Parameter::DefeatureShortLength.
bool isShortEdge(const MeshAttData& edge);

/// Collapses a short edge: its two vertices become one, and the slivers that it closes disappear. An edge that may
/// not go stops being defeaturable, and nothing else changes. The edge's own id is not listed in `removed`.
Status mergeAtShortEdge(MeshAttData& edge, RemovedIds& removed);

} // namespace tessara::mesher
