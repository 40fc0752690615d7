// Running the triangulator on a face, and improving what it makes. When it fails, the face is left without triangles.
// `Option::SurfaceMode` must be on. Hard nodes are nodes inside the face that its mesh has to use.
#pragma once

#include "mesher/entities/mbe2.h"

namespace tessara::mesher {

class Sizer;

/// The boundary edges are open on the sides of the face, and in the order in which the front is to take them.
Status meshPlanarFace(MeshAttData& face, const PointerList<MBE0>& hardNodes, const PointerList<MBE1>& boundaryEdges,
                      const Sizer& sizer);
Status meshCurvedFace(MeshAttData& face, const PointerList<MBE0>& hardNodes, const PointerList<MBE1>& boundaryEdges,
                      const Sizer& sizer);

/// Keeps those of the face's old triangles that touch no bad one, and fills the holes. The face's own list is empty at
/// the start. Despite the name it serves for planes too.
Status remeshCurvedFace(MeshAttData& face, const PointerList<MBE2>& oldTriangles, const PointerList<MBE0>& hardNodes,
                        const Sizer& sizer);

} // namespace tessara::mesher
