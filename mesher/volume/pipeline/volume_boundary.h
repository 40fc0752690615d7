#pragma once

#include "mesher/entities/mbe2.h"
#include "mesher/foundation/pointer_list.h"
#include "mesher/geometry/cell_queries.h"

#include <vector>

namespace tessara::mesher {

class Sizer;

/// The context of the pipeline's error messages.
inline constexpr const char* kVolumeMeshing = " volume meshing ";

/// Takes the faces of a volume from their meshed edges to a closed surface that is fit to be filled.
/// The face at which it fails is left highlighted.
class VolumeBoundary {
public:
    /// `faces` are those of `volume`; `sizer` has been filled from their edges.
    VolumeBoundary(const QelEntity& volume, const CellList& faces, Sizer& sizer);

    /// Meshes the faces that have no mesh yet, the hardest first.
    Status meshFaces();
    /// Improves the faces and cleans up the whole surface, in turn, until the clean-up changes nothing. Then freezes
    /// the surface, and gives its triangles, each free to grow into the volume.
    Status cleanUp(PointerList<MBE2>& boundaryFaces);

private:
    Status checkSubEntities() const;
    /// Runs `work` on a face, which is highlighted meanwhile if that was asked for.
    template <class Work>
    Status onFace(const MeshAttData& face, Work work) const;
    /// The triangles that the first `faceCount` faces list.
    int listedTriangles(std::size_t faceCount) const;
    Status improveFaces();
    Status improveFace(const MeshAttData& face);
    Status gatherBoundaryFaces(PointerList<MBE2>& boundaryFaces) const;

    const QelEntity& volume_;
    Sizer& sizer_;
    std::vector<MeshAttData*> faceOrder_;
    bool highlight_;
    bool dumpEachPass_;
};

} // namespace tessara::mesher
