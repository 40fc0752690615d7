#pragma once

#include "mesher/entities/mbe1.h"

namespace tessara::mesher {

/// The nodes of the vertices that a face uses directly, such as the apex of a cone, in order of the vertices' ids.
/// A vertex that has no node yet is given one.
Status collectHardNodes(const MeshAttData& face, PointerList<MBE0>& hardNodes);

struct FaceBoundary {
    PointerList<MBE1> edges; ///< each once, and open on the sides on which the face lies
    Box box;
};

/// Meshes the model edges of the face that have no mesh yet, and makes their mesh edges ready to be its front. A face
/// that has a merged or displaced edge among them is marked as having a changed boundary.
Status prepareFaceBoundary(MeshAttData& face, FaceBoundary& boundary);

} // namespace tessara::mesher
