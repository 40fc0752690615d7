/*
 * Carries out the changes to the mesh of one face. An edge is popped, a triangle is built on it
 * from an existing or a new node, and the result is checked against a box grown from the front, so
 * that box has to be grown before the first triangle. Splitting works the other way: it gives up
 * spoilt triangles, or puts the halves back at the head of the queue. The containers belong to the
 * caller's set and are shared through it.
 */
#include "mesher/surface/triangulator/front.h"

#include "mesher/attributes/debug_stream.h"
#include "mesher/surface/front_queue.h"
#include "mesher/surface/sizer.h"

namespace tessara::mesher::triangulator {

namespace {

constexpr int kMaxSplitLevel = 15;
constexpr double kMinSplitFraction = 0.1; ///< of the element size
constexpr double kFaceBoxMargin = 0.05;

} // namespace

// The cap of 15 lies above `kHighSplitLevel`, so an edge that has reached it still counts as
// highly split: level 16 is stored as 15.
void setSplitLevel(MBE1& edge, int level) {
    edge.setSignedCount(std::min(level, kMaxSplitLevel));
}

void openBothSides(MBE1& edge) {
    edge.setSideOpen(0, true);
    edge.setSideOpen(1, true);
}

double Front::minSplitLength() const {
    return kMinSplitFraction * getMesherParameter(Parameter::ElementSize);
}

double Front::sizeAt(const Point3& point) const {
    return set_.sizer.sizeAt(point);
}

Status Front::edgesIn(const Box& box, PointerList<MBE1>& found) const {
    TS_TRY(set_.edgeBins.itemsInBoxF(box, found, [&](const MBE1* edge) { return edge->getBox().overlaps(box); }));
    return Status::Ok;
}

Status Front::trianglesIn(const Box& box, PointerList<MBE2>& found) const {
    TS_TRY(set_.faceBins.itemsInBoxF(box, found, [&](const MBE2* other) { return other->getBox().overlaps(box); }));
    return Status::Ok;
}

Status Front::pop(MBE1*& edge) {
    // An empty queue is no failure: the edge is null and the status Ok.
    edge = set_.frontQueue.popFront();
    if (edge)
        TS_TRY(edge->notify(MBEEvent::ForgetHandle));
    return Status::Ok;
}

Status Front::sortQueue() {
    return sortFrontQueue(set_.frontQueue);
}

void Front::growFaceBox() {
    Box box;
    for (const MBE1* edge : edges())
        box.unite(edge->getBox());
    if (box.isEmpty())
        return;
    // The margin goes onto the box of the present front, before the union. Inflating `faceBox_`
    // itself would widen it further with each call, even for an unchanged front.
    box.inflateRelative(kFaceBoxMargin);
    faceBox_.unite(box);
}

Status Front::makeNode(Corner& apex) {
    auto point = std::make_unique<MBPoint>();
    point->resetOnSurfaceUV(apex.position, face_.faceId, apex.uv.u, apex.uv.v);
    // `FaceSurface::spotOf` reads this flag back as `parametric`, which lets later steps evaluate
    // the surface from the node's parameters.
    point->getPrimeGeomPoint()->setOnGeometry(true);
    apex.node = MBE0::init(std::move(point), links().nodes);
    if (!apex.node)
        return fail();
    if (isDebugOn()) {
        const Point3& at = apex.position;
        debugStream() << " created node - " << apex.node->getId() << '\n'
                      << " node location = " << at.x << ", " << at.y << ", " << at.z << '\n';
    }
    return Status::Ok;
}

Status Front::findOrMakeSide(const SideRecord& side, MBE0& end, MBE0& apex, MBE1*& edge) {
    // A side that exists already is taken as it is, and its open sides are not touched.
    edge = side.edge;
    if (edge)
        return Status::Ok;
    edge = MBE1::initOnSurface(face_.faceId, false, end, apex, side.mid.uv, side.mid.position, links().edges);
    if (!edge)
        return fail();
    openBothSides(*edge);
    return Status::Ok;
}

Status Front::makeTriangle(const EdgeFrame& frame, const Proposal& triangle) {
    MBE0& apex = *triangle.apex.node;
    MBE1* left = nullptr;
    MBE1* right = nullptr;
    TS_TRY(findOrMakeSide(triangle.sideA, *frame.a.node, apex, left));
    TS_TRY(findOrMakeSide(triangle.sideB, *frame.b.node, apex, right));
    if (isDebugOn())
        debugStream() << " edge 1 - " << right->getId() << '\n' << " edge 2 - " << left->getId() << '\n';

    // The cycle runs A to B, B to apex, apex to A, and each flag tells whether the edge itself
    // points that way. A new right side starts at B and is used forward; a new left side starts at
    // A and is used backward. Existing sides may point either way, hence the tests.
    const std::array<OrientedEdge, 3> cycle{{{frame.frontEdge, !frame.reversed},
                                             {right, right->getMBE0(0) == frame.b.node},
                                             {left, left->getMBE0(0) == &apex}}};
    TS_TRY(checkNewTriangle(MBE2::initFromMBE1s(face_.faceId, face_.planarMode, cycle, links().faces)));
    return Status::Ok;
}

Status Front::makePlanarTriangle(const EdgeFrame& frame, MBE0& apex) {
    if (isDebugOn())
        debugStream() << " top node - " << apex.getId() << '\n';
    TS_TRY(checkNewTriangle(MBE2::init(face_.faceId, true, {frame.a.node, frame.b.node, &apex}, links())));
    return Status::Ok;
}

// A triangle outside the box of the boundary means that the front is growing the wrong way.
Status Front::checkNewTriangle(const MBE2* triangle) const {
    if (!triangle)
        return fail();
    if (isDebugOn())
        debugStream() << " created MBE2 - " << triangle->getId() << '\n';
    // Other kinds of surface may bulge beyond the box of their boundary, so they are not tested.
    // The triangle already exists when this fails, and it is not removed here.
    return !face_.staysInBoundaryBox() || triangle->getBox().overlaps(faceBox_) ? Status::Ok : fail();
}

Status Front::releaseAllTriangles() {
    while (MBE2* triangle = set_.faceQueue.popFront()) {
        TS_TRY(triangle->notify(MBEEvent::ForgetHandle));
        triangle->setDeletable(true);
        triangle->setOnModelFace(false);
        TS_TRY(triangle->release());
    }
    return Status::Ok;
}

Status Front::split(MBE1& edge, SplitHalves& halves) {
    TS_TRY(edge.split(splitOptions(), links(), halves));
    return Status::Ok;
}

Status Front::splitAtPoint(MBE1& edge, const Point3& point, SplitHalves& halves) {
    TS_TRY(edge.splitAtPoint(point, splitOptions(), links(), halves));
    return Status::Ok;
}

Status Front::splitAndReopen(MBE1& edge, int level) {
    SplitHalves halves;
    TS_TRY(split(edge, halves));
    // Both ids are read before the first call, because that call may delete the other half as
    // well.
    for (const std::int32_t id : {halves.first->getId(), halves.second->getId()})
        TS_TRY(afterSplit(id, level));
    return Status::Ok;
}

Status Front::afterSplit(std::int32_t halfId, int level) {
    // Null means that the work on the other half has deleted this one, so nothing is left to do.
    MBE1* half = MBE1::findById(halfId);
    if (!half)
        return Status::Ok;

    // The new node of a curved boundary lies off the old chord, and so may lie under any triangle at either end.
    NearList<MBE2> spoilt;
    const bool boundaryMoved = !half->isStraight() && (half->isOnModelEdge() || half->isNearCrease());
    const auto note = [&](const auto& triangles) {
        // Triangles of other faces are left alone. On a straight half, one is spoilt only if its
        // quality is exactly zero, so that it has collapsed.
        for (MBE2* triangle : triangles)
            if (triangle->getTopoid() == face_.faceId && (boundaryMoved || triangle->getQuality() == 0.0))
                spoilt.addUnique(triangle);
    };
    note(half->getMBE2List());
    if (boundaryMoved)
        for (const MBE0* end : half->getMBE0s())
            note(end->getMBE2List());

    // The triangles are gathered first, so that none is released while the lists that name it are
    // being walked. One may be met on the half and again at its ends, and `addUnique` keeps it
    // from being released twice.
    for (MBE2* triangle : spoilt)
        TS_TRY(triangle->release());
    // Releasing triangles may have deleted the half, so it is touched only if there were none. A
    // split at level 2 then leaves it at level 3.
    if (spoilt.empty()) {
        setSplitLevel(*half, level + 1);
        TS_TRY(half->notify(MBEEvent::MoveToFront));
    }
    return Status::Ok;
}

} // namespace tessara::mesher::triangulator
