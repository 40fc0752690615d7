// The life and the topology of an edge.

#include "mesher/entities/mbe1.h"

#include "mesher/entities/gather.h"
#include "mesher/entities/mid_point.h"

#include <new>

namespace tessara::mesher {

namespace {

/// The two corners of `tet` off `edge`, in the order of a right-handed turn about the edge's direction.
std::optional<std::array<MBE0*, 2>> cornersAround(const MBE3& tet, const MBE1& edge) {
    const auto index = tet.findMBE1(edge);
    if (!index)
        return std::nullopt;
    const auto [a, b] = MBE3::kNodesOffEdge[*index];
    if (tet.getEdgeSense(*index))
        return std::array{tet.getMBE0(a), tet.getMBE0(b)};
    return std::array{tet.getMBE0(b), tet.getMBE0(a)};
}

} // namespace

MBE1* MBE1::initStraight(Topoid topoid, MBE0& end0, MBE0& end1, const Links& links) {
    return initWithMidPoint(topoid, end0, end1, nullptr, links);
}

MBE1* MBE1::initWithMidPoint(Topoid topoid, MBE0& end0, MBE0& end1, std::unique_ptr<MBPoint> midPoint,
                             const Links& links) {
    MBE1& edge = makeRegistered();
    edge.topoid_ = topoid;
    edge.setStraight(midPoint == nullptr);
    edge.midPoint_ = std::move(midPoint);
    // Memory that runs out half way must not leave an edge that only one of its ends lists.
    try {
        if (edge.init(end0, end1, links) == Status::Ok)
            return &edge;
    } catch (const std::bad_alloc&) {
        edge.discard();
        throw;
    }
    edge.discard();
    return nullptr;
}

MBE1* MBE1::initOnCurve(Topoid topoid, bool straight, MBE0& end0, MBE0& end1, double t, const Point3& position,
                        const Links& links) {
    if (straight)
        return initStraight(topoid, end0, end1, links);
    auto mid = std::make_unique<MBPoint>();
    mid->setOnCurve(position, topoid, t);
    return initWithMidPoint(topoid, end0, end1, std::move(mid), links);
}

MBE1* MBE1::initOnSurface(Topoid topoid, bool straight, MBE0& end0, MBE0& end1, const Uv& uv, const Point3& position,
                          const Links& links) {
    if (straight)
        return initStraight(topoid, end0, end1, links);
    auto mid = std::make_unique<MBPoint>();
    mid->resetOnSurface(position, topoid, uv);
    return initWithMidPoint(topoid, end0, end1, std::move(mid), links);
}

MBE1* MBE1::initWithGeometricMidPoint(Topoid topoid, bool straight, MBE0& end0, MBE0& end1, const Links& links) {
    if (straight)
        return initStraight(topoid, end0, end1, links);
    auto mid = std::make_unique<MBPoint>();
    if (makeMidMBPointBetween(topoid, end0, end1, *mid) != Status::Ok) {
        reportError();
        return nullptr;
    }
    return initWithMidPoint(topoid, end0, end1, std::move(mid), links);
}

Status MBE1::init(MBE0& end0, MBE0& end1, const Links& links) {
    ends_ = {&end0, &end1};
    end0.addMBE1Xrf(*this);
    end1.addMBE1Xrf(*this);
    computeLength();
    buildBox();
    setLinks(links);
    TS_TRY(notify(MBEEvent::Created));
    clearMarksAround();
    return Status::Ok;
}

void MBE1::discard() {
    retract();
    leaveEnds();
    destroy();
}

void MBE1::leaveEnds() {
    for (MBE0* end : ends_)
        end->edges_.remove(this);
}

void MBE1::clearMarksAround() {
    clearTransientFlags();
    for (MBE0* end : ends_)
        end->clearMarks();
}

Status MBE1::release() {
    if (isOnModelEdge() || !faces_.empty() || !isDeletable() || isNearCrease()) {
        TS_TRY(notify(MBEEvent::Released));
        clearMarksAround();
        return Status::Ok;
    }
    TS_TRY(notify(MBEEvent::Deleted));
    const auto [end0, end1] = ends_;
    const bool isLoop = end0 == end1;
    leaveEnds();
    destroy();
    TS_TRY(end0->release());
    if (!isLoop)
        TS_TRY(end1->release());
    return Status::Ok;
}

Status MBE1::getSense(const MBE0& a, const MBE0& b, bool& sense) const {
    sense = ends_[0] == &a && ends_[1] == &b;
    if (sense || (ends_[0] == &b && ends_[1] == &a))
        return Status::Ok;
    return fail("MBE1", 7, " Edge being checked do not contain checking points");
}

Status MBE1::replaceEnd(MBE0& from, MBE0& to) {
    const auto end = findEnd(from);
    if (!end)
        return fail("MBE1", 0, " xref error ");
    ends_[*end] = &to;
    if (!hasEnd(from))
        TS_TRY(from.subtractMBE1Xrf(*this));
    to.addMBE1Xrf(*this);
    return Status::Ok;
}

TopoidSet MBE1::getClassifiedTopoids() const {
    return midPoint_ ? midPoint_->collectTopoids() : TopoidSet{topoid_};
}

NearList<MBE3> MBE1::getMBE3List() const {
    return gatherMBE3sOfMBE2List(faces_);
}

NearList<MBE2> MBE1::intersectMBE2Lists(const MBE1& other) const {
    return intersectById(getMBE2List(), other.getMBE2List());
}

void MBE1::addMBE2Xrf(MBE2& face) {
    addById(faces_, &face);
}

Status MBE1::subtractMBE2Xrf(MBE2& face) {
    if (faces_.empty())
        return fail("MBE1", 3, " Trying to subtract xrf from one that never had anything in it ");
    faces_.remove(&face);
    return Status::Ok;
}

Status MBE1::getTetRing(TetRing& ring) const {
    ring = {};
    if (faces_.empty() || faces_.front()->tetCount() < 2)
        return Status::Ok;

    MBE3* const first = faces_.front()->getMBE3s()[0];
    MBE3* tet = first;
    do {
        // A ring cannot be longer than the list of triangles; the bound keeps a corrupt mesh from hanging the walk.
        const auto corners = cornersAround(*tet, *this);
        if (!corners || ring.tets.size() == faces_.size())
            return fail("MBE1", ring.tets.empty() ? 10 : 11, " MBE1 xrf error ");
        MBE0* const behind = corners->front();
        ring.nodes.push_back(behind);
        ring.tets.push_back(tet);
        tet = tet->getOppositeMBE2(*behind)->otherMBE3(*tet);
    } while (tet && tet != first);

    if (tet)
        ring.closed = true;
    else
        ring = {};
    return Status::Ok;
}

Status checkTriangleEdgeOrientation(const std::array<OrientedEdge, 3>& edges, std::array<MBE0*, 3>& corners) {
    const auto [a, b] = edges[0].edge->getOrderedMBE0s(edges[0].sense);
    const auto [secondStart, c] = edges[1].edge->getOrderedMBE0s(edges[1].sense);
    const auto [thirdStart, thirdEnd] = edges[2].edge->getOrderedMBE0s(edges[2].sense);
    corners = {a, b, c};
    if (secondStart != b)
        return fail("MBE1", 8, " Edge orientation incorrect");
    if (thirdStart != c || thirdEnd != a)
        return fail("MBE1", 9, " Edge orientation incorrect");
    return Status::Ok;
}

} // namespace tessara::mesher
