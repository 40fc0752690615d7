/*
 * Turns the vertices and edges that a face uses into the nodes and mesh edges from which its
 * triangulation starts. Each model edge is meshed if need be, and its mesh edges are reset when
 * first met and opened on the side where the face lies. Merged or displaced edges are set aside,
 * and their directions are settled once all model edges have been added, because that step works
 * with the complete boundary.
 */
#include "mesher/surface/faces/face_boundary.h"

#include "mesher/attributes/run_state.h"
#include "mesher/foundation/gen_array.h"
#include "mesher/surface/edges/mesh_edge.h"
#include "mesher/surface/faces/orient_face_loops.h"

#include <unordered_set>

namespace tessara::mesher {

namespace {

constexpr const char* kContext = " face meshing ";

/// Each is a cell's id, and 1 when the face uses it reversed. A seam comes twice, once in each sense.
using BoundaryUses = GenArray<PtrIntKey<Topoid>>;

// A use of a face or volume fails whichever dimension was asked for, so a malformed face is caught
// by either caller.
Status usesOfDimension(const MeshAttData& face, int dimension, BoundaryUses& uses) {
    for (const QelUse& use : face.entity().downUses()) {
        const QelEntity& cell = use.usedEntity();
        if (cell.dimension() == kFaceDimension)
            return fail(kContext, 0, " Face cannot have face as topo sub entity ");
        if (cell.dimension() == kVolumeDimension)
            return fail(kContext, 0, " Face cannot have volume as topo sub entity ");
        if (cell.dimension() == dimension)
            uses.append({cell.id(), !use.sense()});
    }
    // Drops only repeats that agree in both id and sense. The two entries of a seam differ in
    // sense, so both survive.
    uses.sortUnique();
    return Status::Ok;
}

/// Gathers the mesh edges of a face's boundary, and opens their sides as the face runs along them.
class BoundaryBuilder {
public:
    BoundaryBuilder(MeshAttData& face, FaceBoundary& boundary) : face_(face), boundary_(boundary) {}

    Status addModelEdge(Topoid id, bool reversed) {
        // Has to be asked before the list is wanted: meshEdge succeeds for a suppressed edge
        // without meshing it, and a missing list is an error below.
        if (findAttribute(id)->isSuppressed())
            return Status::Ok;
        TS_TRY(meshEdge(id));
        // The mesh edges run along the master, so the face's sense has to be restated relative to
        // the master before any side is opened.
        const OrientedAtt master = findAttribute(id)->resolveMaster(reversed);
        const PointerList<MBE1>* edges = master.attribute->getMBE1List();
        if (!edges)
            return fail(kContext, 0, " Edge has no MBE1 list ");
        for (MBE1* edge : *edges)
            add(*edge, master.reversed);
        return Status::Ok;
    }

    /// The host's senses hold for every edge but those that merging has made or displaced.
    Status settleDirections() {
        // Without irregular edges the sides opened while adding are final, and the search for
        // loops is saved.
        if (irregular_.empty())
            return Status::Ok;
        // An irregular edge that is open on both sides keeps only side 0, so each goes into the
        // orientation with at most one open side.
        for (MBE1* edge : irregular_)
            if (edge->isSideOpen(0))
                edge->setSideOpen(1, false);
        if (orientFaceLoops(face_.id(), irregular_, boundary_.edges) != Status::Ok)
            return fail(kContext, 0, " Not able to determine edge orientations to face.");
        return Status::Ok;
    }

private:
    // Only a merged edge whose middle point has a record on this face can have another code. All
    // others count as running along.
    SideCode sideCodeOf(const MBE1& edge) const {
        const MBPoint* middle = edge.isMerged() ? edge.getMidMBPoint() : nullptr;
        const GeomPoint* record = middle ? middle->findGeomPoint(face_.id()) : nullptr;
        return record ? record->getSideCode() : SideCode::Along;
    }

    void add(MBE1& edge, bool reversed) {
        const bool isIrregular = edge.isMerged() || edge.hasMovedEnd();
        // This mark and the next are set before the cancelled edges are turned away, so a
        // cancelled edge still marks the face as changed although this use does not add it to the
        // boundary.
        if (isIrregular)
            face_.setBoundaryChanged(true);
        edge.setOnModelEdge(true);
        const SideCode code = sideCodeOf(edge);
        if (code == SideCode::Cancelled)
            return;

        // The reset belongs to the first meeting only. When a seam comes again in the other sense,
        // clearing the sides would undo what its first use opened; as it is, the edge is listed
        // once and ends up open on both.
        if (seen_.insert(&edge).second) {
            for (const int side : {0, 1}) {
                edge.setSideOpen(side, false);
                edge.setSideFilled(side, false);
            }
            edge.setSignedCount(0);
            boundary_.edges.append(&edge);
            boundary_.box.unite(edge.getBox());
            if (isIrregular)
                irregular_.append(&edge);
        }
        // Two reversals cancel: a reversed use of an edge whose code is Reversed opens side 0, as
        // a plain use of an Along edge does. Just one of them opens side 1.
        edge.setSideOpen(reversed != (code == SideCode::Reversed) ? 1 : 0, true);
    }

    MeshAttData& face_;
    FaceBoundary& boundary_;
    PointerList<MBE1> irregular_;
    std::unordered_set<const MBE1*> seen_;
};

} // namespace

Status collectHardNodes(const MeshAttData& face, PointerList<MBE0>& hardNodes) {
    BoundaryUses uses;
    TS_TRY(usesOfDimension(face, kVertexDimension, uses));
    for (const auto& use : uses) {
        const MeshAttData& vertex = findAttribute(use.key)->resolved();
        if (vertex.isSuppressed())
            continue;
        if (!vertex.getMBE0())
            TS_TRY(meshVertexEntity(vertex.id()));
        MBE0* node = vertex.getMBE0();
        if (!node)
            return fail(kContext, 0, " Vextex has no MBE0 list ");
        // Vertices that resolve to one master give the same node, which must be listed only once.
        if (!hardNodes.holds(node))
            hardNodes.append(node);
        // A node need not have a record for the vertex, in which case there is nothing to mark.
        if (GeomPoint* record = node->getPoint().findGeomPoint(vertex.id()))
            record->setVertexOrSingular(true);
    }
    return Status::Ok;
}

Status prepareFaceBoundary(MeshAttData& face, FaceBoundary& boundary) {
    BoundaryUses uses;
    TS_TRY(usesOfDimension(face, kEdgeDimension, uses));
    if (uses.empty())
        return fail(kContext, 0, " Face has no edge to start from ");

    BoundaryBuilder builder(face, boundary);
    // Stops at the first edge that fails, so the boundary may be partly filled and must not be
    // used then.
    for (const auto& use : uses)
        TS_TRY(builder.addModelEdge(use.key, use.value != 0));
    return builder.settleDirections();
}

} // namespace tessara::mesher
