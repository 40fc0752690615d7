/*
 * Takes the model edges of a volume from no mesh to a finished edge mesh and a filled size
 * function. Each edge is meshed first; then the mesh as a whole, held in the global edge registry,
 * is collapsed, refined and defeatured, and the sizer reads the lengths that result. If either
 * half does not succeed, the edge meshes are deleted again.
 */
#include "mesher/surface/boundary/boundary_stage.h"

#include "interfaces/collapse_share.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/attributes/settings.h"
#include "mesher/entities/free_entities.h"
#include "mesher/surface/boundary/boundary_edges.h"
#include "mesher/surface/boundary/closed_faces.h"
#include "mesher/surface/boundary/defeature_edges.h"
#include "mesher/surface/boundary/refine_edges.h"
#include "mesher/surface/edges/mesh_edge.h"
#include "mesher/surface/sizer.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

// The defeature tolerance is a share of the boundary's diagonal, or of its mean edge length if that is more.
constexpr double kMeanLengthFraction = 0.02;

/// An edge becomes a size source when its length differs by this factor from the size that is wanted there so far.
constexpr double kSourceRatio = 2.0;

/// Each once, by ascending id.
CellList edgesOfFaces(const CellList& faces) {
    CellList edges;
    for (const QelEntity* face : faces)
        std::ranges::copy(cellClosure(*face, kEdgeDimension), std::back_inserter(edges));
    // Neighbouring faces both deliver their common edge; sorting by id puts the copies side by
    // side, as std::unique needs.
    std::ranges::sort(edges, {}, &QelEntity::id);
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

Status meshEdges(const CellList& edges) {
    announceProgress(0, stage::kMeshEdges);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        TS_TRY(reportProgress(static_cast<int>(i * 100 / edges.size()), stage::kMeshEdges));
        if (meshEdge(edges[i]->id()) != Status::Ok) {
            noteFailedEntity(edges[i]->id());
            return fail();
        }
    }
    announceProgress(100, stage::kMeshEdges);
    return Status::Ok;
}

// With a share of 0.001, a diagonal of 100 and a mean length of 10, this is max(0.1, 0.2) = 0.2.
double defeatureTolerance(double diagonal, double meanLength) {
    const double share = collapseShare(readNumberSetting("tsmesh defeaturePercent"));
    return std::max(share * diagonal, kMeanLengthFraction * meanLength);
}

Status fillSizer(Sizer& sizer, double diagonal) {
    sizer.setTolerance(getMesherParameter(Parameter::SizerBoxFactor) * diagonal);
    sizer.setSearchSize(getMesherParameter(Parameter::SizerSearchFactor) * diagonal);
    int done = 0;
    for (const MBE1* edge : MBE1::getRegistry()) {
        TS_TRY(reportProgress(done++ * 100 / MBE1::getCount(), stage::kRefineEdges));
        const auto [smaller, larger] = std::minmax({edge->getLength(), sizer.sizeAt(edge->getMidPoint())});
        // The test works both ways: where the size is 2, edges of length 1 or 4 become sources,
        // but one of length 3 does not.
        if (larger >= kSourceRatio * smaller)
            sizer.addEdge(*edge);
    }
    return Status::Ok;
}

} // namespace

Status meshVolumeEdges(const CellList& faces, Sizer& sizer) {
    const CellList edges = edgesOfFaces(faces);
    if (meshEdges(edges) == Status::Ok && defeatureAndRefineEdges(faces, sizer) == Status::Ok)
        return Status::Ok;
    // The list was gathered before meshing, so it also covers edges that were never reached; those
    // without segments are passed over.
    deleteEdgeMeshes(edges);
    return fail();
}

void deleteEdgeMeshes(const CellList& edges) {
    PointerList<MBE1> doomed;
    for (const QelEntity* edge : edges) {
        MeshAttData* attribute = findAttribute(edge->id());
        if (PointerList<MBE1>* segments = attribute ? attribute->getMBE1List() : nullptr) {
            doomed.appendAll(*segments);
            // Emptied before the segments are deleted, so that no list is left with dangling
            // pointers.
            segments->reset();
        }
    }
    // A segment listed under two model edges must be deleted only once.
    doomed.sortUnique();
    deleteMBE1sAndNodes(doomed);
}

Status defeatureAndRefineEdges(const CellList& faces, Sizer& sizer) {
    const BoundaryMeasures meshed = measureBoundaryEdges();
    if (meshed.count == 0)
        return Status::Ok;
    const double diagonal = meshed.box.diagonal();

    const double tolerance = defeatureTolerance(diagonal, meshed.meanLength());
    TS_TRY(collapseShortBoundaryEdges(tolerance));
    // A tolerance of the size of the part leaves nothing to mesh.
    if (MBE1::getCount() == 0)
        return fail();
    TS_TRY(refineEdges(meshed.box, tolerance, meshed.meanLength()));

    // Collapsing and splitting have changed the mean length, so the tolerance is derived anew,
    // while the diagonal stays that of the first measurement.
    const double meanLength = measureBoundaryEdges().meanLength();
    const double refinedTolerance = defeatureTolerance(diagonal, meanLength);
    if (!settingBeginsWith("tsmesh edgedefeature", 'n'))
        TS_TRY(defeatureEdges(refinedTolerance, meshed.box, meanLength));
    TS_TRY(suppressClosedFaces(faces, refinedTolerance));
    // Comes last, since the sizes are to follow the edges that remain after all merging.
    TS_TRY(fillSizer(sizer, diagonal));
    return Status::Ok;
}

} // namespace tessara::mesher
