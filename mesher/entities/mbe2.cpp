// The life of a triangle and its cross references.

#include "mesher/entities/mbe2.h"

#include "mesher/attributes/options.h"

namespace tessara::mesher {

namespace {

/// While a face is being meshed, a triangle fills a side of each of its edges. The edge leaves the front, or comes
/// back to it, unless its other side keeps it there all along.
void fillSide(const OrientedEdge& along, bool filled) {
    if (!getMesherOption(Option::SurfaceMode))
        return;
    // A triangle that runs along the edge takes side 0, one that runs against it side 1, so two
    // neighbours of consistent orientation fill different sides.
    const int side = along.sense ? 0 : 1;
    along.edge->setSideFilled(side, filled);
    if (!along.edge->needsTriangleOn(1 - side))
        static_cast<void>(along.edge->notify(filled ? MBEEvent::SideClosed : MBEEvent::SideOpened));
}

// Gives the edge between two corners and the sense in which the triangle runs it. A found edge
// keeps its own shape, entity and links; the arguments for these apply only to a new one.
Status findOrMakeEdge(Topoid topoid, bool straight, MBE0& from, MBE0& to, const Links& links, OrientedEdge& along) {
    const auto found = findOrientedEdge(from, to);
    if (!found)
        return fail("MBE2", 0, " More than two edges going through two points ");
    // A node with several edges has failed above already, as each of them has that node as an end.
    // This stops the remaining cases before an edge from a node to itself is made.
    if (&from == &to)
        return fail("MBE2", 1, " Cannot determine edge orientation ");
    if (found->edge) {
        along = *found;
        along.edge->clearTransientFlags();
        return Status::Ok;
    }

    along = {MBE1::initWithGeometricMidPoint(topoid, straight, from, to, links), true};
    if (!along.edge)
        return fail();
    // Both sides start open. As the sense is true, `assemble` then fills side 0, and side 1 keeps
    // the edge on the front.
    if (getMesherOption(Option::SurfaceMode)) {
        along.edge->setSideOpen(0, true);
        along.edge->setSideOpen(1, true);
    }
    return Status::Ok;
}

Status findOrMakeEdges(Topoid topoid, bool straight, const std::array<MBE0*, 3>& corners, const Links& links,
                       std::array<OrientedEdge, 3>& edges) {
    for (int i = 0; i < 3; ++i) {
        corners[i]->clearMarks();
        TS_TRY(findOrMakeEdge(topoid, straight, *corners[i], *corners[(i + 1) % 3], links, edges[i]));
    }
    return Status::Ok;
}

} // namespace

MBE2* MBE2::init(Topoid topoid, bool planar, const std::array<MBE0*, 3>& corners, const LinkSets& links) {
    // Ids ascend, so edges that were found have lower ids than this one, and a failure discards
    // only those made here.
    const std::int32_t firstNewEdge = MBE1::getNextId();
    // Edges are curved only for a non-planar triangle on a model face.
    const bool straight = planar || topoidDimension(topoid) != kFaceDimension;
    std::array<OrientedEdge, 3> edges;
    if (findOrMakeEdges(topoid, straight, corners, links.edges, edges) == Status::Ok) {
        if (MBE2* face = assemble(topoid, planar, corners, edges, links.faces)) {
            face->area_ = static_cast<float>(face->getArea());
            return face;
        }
    }
    reportError();
    discardFrom<MBE1>(firstNewEdge);
    return nullptr;
}

MBE2* MBE2::initFromMBE1s(Topoid topoid, bool planar, const std::array<OrientedEdge, 3>& edges, const Links& links) {
    std::array<MBE0*, 3> corners;
    if (checkTriangleEdgeOrientation(edges, corners) == Status::Ok)
        return assemble(topoid, planar, corners, edges, links);
    reportError();
    return nullptr;
}

MBE2* MBE2::assemble(Topoid topoid, bool planar, const std::array<MBE0*, 3>& corners,
                     const std::array<OrientedEdge, 3>& edges, const Links& links) {
    // Room for the cross references first, so that memory running out leaves the edges as they were.
    for (const OrientedEdge& along : edges)
        along.edge->faces_.reserve(along.edge->faces_.size() + 1);
    MBE2& face = makeRegistered();
    face.topoid_ = topoid;
    face.setPlanar(planar);
    face.nodes_ = corners;
    for (int i = 0; i < 3; ++i) {
        corners[i]->incrementAdjacencyCount(kFaceDimension);
        face.edges_[i] = edges[i].edge;
        // Bit i holds the sense of edge i: senses true, false, true give 1 + 4 = 5.
        face.flags_.edgeSenses |= edges[i].sense << i;
        // The edge lists the triangle before its side is filled, and `dismantle` keeps it listed
        // until the side is reopened, so it is in the list during both events.
        edges[i].edge->addMBE2Xrf(face);
        fillSide(edges[i], true);
    }
    face.buildBox();
    face.updateQuality();
    face.setLinks(links);
    // Announced last, when cross references, box, quality and links are in place. If that fails,
    // the triangle is undone but the edges stay for the caller to deal with.
    if (face.notify(MBEEvent::Created) == Status::Ok)
        return &face;
    reportError();
    face.discard();
    return nullptr;
}

void MBE2::discard() {
    retract();
    dismantle();
}

// Destroys the triangle without announcing it or releasing its edges; no member may be used
// afterwards.
void MBE2::dismantle() {
    uncountAtNodes();
    for (const OrientedEdge& along : getOrientedEdges()) {
        fillSide(along, false);
        along.edge->faces_.remove(this);
    }
    destroy();
}

void MBE2::uncountAtNodes() {
    for (MBE0* node : nodes_)
        node->decrementAdjacencyCount(kFaceDimension);
}

// A triangle that must stay only loses its transient flags and the marks around its edges.
// Otherwise it goes, and its edges are released too.
Status MBE2::release() {
    if (tetCount() > 0 || !isDeletable() || isOnModelFace()) {
        TS_TRY(notify(MBEEvent::Released));
        clearTransientFlags();
        for (MBE1* edge : edges_)
            edge->clearMarksAround();
        return Status::Ok;
    }
    TS_TRY(notify(MBEEvent::Deleted));
    // Copied because `dismantle` destroys the object. The edges can be released only after it,
    // since an edge that still has a triangle stays.
    const std::array<MBE1*, 3> edges = edges_;
    dismantle();
    for (MBE1* edge : edges)
        TS_TRY(edge->release());
    return Status::Ok;
}

// An occupied side is an error. A side that cannot grow is one only under the strict check;
// otherwise the tetrahedron is attached all the same and `noGrowth` tells the caller.
Status MBE2::addMBE3Xrf(int side, MBE3& tet, bool& noGrowth) {
    noGrowth = false;
    if (tets_[side])
        return fail("MBE2", 2, " Adding MBE3 xrf to face that already has xrf ");
    if (!canGrowOnSide(side)) {
        if (isStrictGrowthCheck())
            return fail("MBE2", 2, " MBE2 cannot grow in this direction ");
        noGrowth = true;
    }
    tets_[side] = &tet;
    if (!isSideFree(1 - side))
        TS_TRY(notify(MBEEvent::SideClosed));
    return Status::Ok;
}

Status MBE2::subtractMBE3Xrf(MBE3& tet) {
    if (!hasMBE3(tet))
        return fail("MBE2", 3, " Cannot find xrf to subtract ");
    // `hasMBE3` has passed, so a tetrahedron that is not on side 0 is on side 1.
    const int side = tets_[0] == &tet ? 0 : 1;
    tets_[side] = nullptr;
    if (!isSideFree(1 - side))
        TS_TRY(notify(MBEEvent::SideOpened));
    return Status::Ok;
}

} // namespace tessara::mesher
