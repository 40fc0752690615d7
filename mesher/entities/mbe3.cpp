// The life of a tetrahedron and its cross references.

#include "mesher/entities/mbe3.h"

#include <new>

namespace tessara::mesher {

MBE3* MBE3::init(Topoid topoid, const std::array<MBE0*, 4>& corners, const LinkSets& links) {
    // Taken before anything is made, so that `undo` can tell the edges and triangles of this call
    // from older ones by their ids.
    const std::int32_t firstNewEdge = MBE1::getNextId();
    const std::int32_t firstNewFace = MBE2::getNextId();
    MBE3& tet = makeRegistered();
    tet.topoid_ = topoid;
    tet.nodes_ = corners;
    // All four corners are counted before `build` can fail, because `discard` uncounts all four
    // however far the build got.
    for (MBE0* node : corners) {
        node->incrementAdjacencyCount(kVolumeDimension);
        node->clearMarks();
    }
    const auto undo = [&] {
        // The tetrahedron goes first, so that its triangles and edges are free of it; the new
        // triangles go before the edges they lie on.
        tet.discard();
        discardFrom<MBE2>(firstNewFace);
        discardFrom<MBE1>(firstNewEdge);
    };
    // Memory that runs out half way must not leave a tetrahedron with missing faces for a later release to trip on.
    try {
        if (tet.build(links) == Status::Ok)
            return &tet;
    } catch (const std::bad_alloc&) {
        undo();
        throw;
    }
    undo();
    return nullptr;
}

Status MBE3::build(const LinkSets& links) {
    bool againstGrowth = false;
    // The triangles are found through `edges_`, so the edges come first. `Created` goes out only
    // when the metric, the box and the links are in place.
    TS_TRY(attachEdges(links.edges));
    TS_TRY(attachFaces(links.faces, againstGrowth));
    TS_TRY(updateShapeMetric());
    updateBox();
    setLinks(links.tets);
    TS_TRY(notify(MBEEvent::Created));
    if (againstGrowth)
        TS_TRY(notify(MBEEvent::BadTet));
    return Status::Ok;
}

Status MBE3::attachEdges(const Links& edgeLinks) {
    for (int i = 0; i < 6; ++i) {
        MBE0& from = *nodes_[kEdgeNodes[i][0]];
        MBE0& to = *nodes_[kEdgeNodes[i][1]];
        const auto found = findOrientedEdge(from, to);
        // A corner given twice is refused here as well, under the same message.
        if (!found || &from == &to)
            return fail("MBE3", 2, " More than one edge through two points");
        MBE1* edge = found->edge ? found->edge : MBE1::initStraight(topoid_, from, to, edgeLinks);
        if (!edge)
            return fail();
        // The count and the entry in `edges_` go together: `uncountAtNodesAndEdges` takes back one
        // count for each entry that is not null.
        edge->incrementTetCount();
        edge->clearTransientFlags();
        edges_[i] = edge;
    }
    return Status::Ok;
}

Status MBE3::attachFaces(const Links& faceLinks, bool& againstGrowth) {
    for (int i = 0; i < 4; ++i) {
        std::array<MBE0*, 3> corners;
        std::array<OrientedEdge, 3> edges;
        for (int k = 0; k < 3; ++k) {
            const int edge = kFaceEdges[i][k];
            corners[k] = nodes_[kFaceNodes[i][k]];
            // The two senses are compared because a stored edge may run either way. Face 1 passes
            // edge 4 from corner 3 to corner 1; if the edge is stored from 1 to 3, true is
            // compared with false and the edge runs against the face.
            edges[k] = {edges_[edge], getEdgeSense(edge) == kFaceEdgeSenses[i][k]};
        }

        auto [face, aligned] = findMBE2ByMBE1s(edges);
        if (!face) {
            face = MBE2::assemble(topoid_, true, corners, edges, faceLinks);
            if (!face)
                return fail();
            // A new triangle may grow on neither side, so both must be opened before `addMBE3Xrf`,
            // which would otherwise refuse under the strict growth check.
            face->setGrowOnSide(0, true);
            face->setGrowOnSide(1, true);
        }
        face->clearTransientFlags();
        faces_[i] = face;
        alignedFaces_ |= aligned << i;

        bool noGrowth = false;
        // The cycles of `kFaceNodes` have normals that point inward, so an aligned triangle has
        // the tetrahedron on side 0 and a reversed one on side 1.
        TS_TRY(face->addMBE3Xrf(aligned ? 0 : 1, *this, noGrowth));
        againstGrowth = againstGrowth || noGrowth;
    }
    return Status::Ok;
}

void MBE3::discard() {
    retract();
    uncountAtNodesAndEdges();
    // A triangle is entered in `faces_` before it accepts the tetrahedron, so one that refused is
    // listed here without a cross reference to remove.
    for (MBE2* face : faces_)
        if (face && face->hasMBE3(*this))
            static_cast<void>(face->subtractMBE3Xrf(*this));
    destroy();
}

void MBE3::uncountAtNodesAndEdges() {
    for (MBE0* node : nodes_)
        node->decrementAdjacencyCount(kVolumeDimension);
    for (MBE1* edge : edges_)
        if (edge)
            edge->decrementTetCount();
}

Status MBE3::release() {
    TS_TRY(notify(MBEEvent::Deleted));
    uncountAtNodesAndEdges();
    // A local copy, because the last loop runs after `destroy` has ended this object. The
    // triangles can be released only then, since `MBE2::release` keeps one that still has a
    // tetrahedron.
    const std::array<MBE2*, 4> faces = faces_;
    for (MBE2* face : faces)
        TS_TRY(face->subtractMBE3Xrf(*this));
    destroy();
    for (MBE2* face : faces)
        TS_TRY(face->release());
    return Status::Ok;
}

} // namespace tessara::mesher
