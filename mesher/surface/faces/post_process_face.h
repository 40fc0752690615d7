#pragma once

#include "interfaces/topoid.h"
#include "mesher/foundation/status.h"

namespace tessara::mesher {

class Sizer;

struct FaceImprovement {
    bool collapseSlivers = false; ///< also collapse the short edge between two slivers
    bool failIfUnfixed = false;   ///< fail when a bad triangle is left that the repair could not touch
};

/// Improves the triangles of a face by node removals, edge swaps and smoothing until nothing changes, and then repairs
/// those that are still bad. `sizeMeasure` is the diagonal of the face's box. Success does not promise an acceptable
/// mesh: ask `isFaceMeshAcceptable`. The triangles and their edges are no longer flagged as on the model afterwards.
Status postProcessFaceMesh(Topoid face, double sizeMeasure, FaceImprovement options, const Sizer* sizer);

} // namespace tessara::mesher
