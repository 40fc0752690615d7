// The first stage of meshing a volume: the mesh of all its edges, and the size function that follows from it.
#pragma once

#include "mesher/foundation/status.h"
#include "mesher/geometry/cell_queries.h"

namespace tessara::mesher {

class Sizer;

/// Meshes the edges of the faces, cleans that mesh up and fills the fresh `sizer` from it. A failure or a cancel leaves
/// no edge mesh behind.
Status meshVolumeEdges(const CellList& faces, Sizer& sizer);

/// Deletes the mesh edges of the model edges and their nodes outright; no triangle may exist.
void deleteEdgeMeshes(const CellList& edges);

/// On a mesh of edges only: collapses the tiny ones, splits those that are long for their distance from a neighbour,
/// closes narrow gaps, suppresses those of the faces that have closed up, and makes size sources of those edges whose
/// length stands out. It may lower the element size.
Status defeatureAndRefineEdges(const CellList& faces, Sizer& sizer);

} // namespace tessara::mesher
