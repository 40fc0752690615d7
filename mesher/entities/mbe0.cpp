#include "mesher/entities/mbe0.h"

#include "mesher/entities/gather.h"
#include "mesher/entities/mid_point.h"

#include <new>

namespace tessara::mesher {

namespace {

/// An end that moves by more than this part of the edge's length is worth a flag.
constexpr double kFarMove = 0.1;

/// Curves the edge anew between its present ends, or lays its point on the chord where the geometry offers none.
void placeMidPoint(MBE1& edge) {
    const Topoid topoid = edge.getTopoid();
    MBPoint& mid = edge.ownsMidPoint() ? *edge.getOwnedMidPoint() : edge.createMidPoint();
    if (makeMidMBPointBetween(topoid, *edge.getMBE0(0), *edge.getMBE0(1), mid) == Status::Ok)
        return;
    mid.forcePosition(edge.getChordMidPoint());
    if (!mid.getPrimeGeomPoint())
        mid.setPrime(mid.addGeomPoint(topoid));
    mid.invalidateParameters();
}

Status handOver(MBE1& edge, MBE0& from, MBE0& to) {
    const bool movesFar = from.getPosition().distance(to.getPosition()) > kFarMove * edge.getLength();
    TS_TRY(edge.replaceEnd(from, to));
    TS_TRY(edge.notify(MBEEvent::Deleted));
    edge.setStraight(false);
    placeMidPoint(edge);
    TS_TRY(edge.notify(MBEEvent::Created));
    TS_TRY(edge.updateGeometry());
    if (movesFar)
        edge.setEndMoved(true);
    return Status::Ok;
}

} // namespace

MBE0* MBE0::init(std::unique_ptr<MBPoint> point, const Links& links) {
    MBE0& node = makeRegistered();
    node.point_ = std::move(point);
    const auto undo = [&] {
        node.retract();
        node.destroy();
    };
    try {
        node.setLinks(links);
        if (node.notify(MBEEvent::Created) == Status::Ok)
            return &node;
    } catch (const std::bad_alloc&) {
        undo();
        throw;
    }
    reportError();
    undo();
    return nullptr;
}

Status MBE0::release() {
    clearMarks();
    if (!edges_.empty() || !deletable_)
        return Status::Ok;
    TS_TRY(notify(MBEEvent::Deleted));
    destroy();
    return Status::Ok;
}

NearList<MBE2> MBE0::getMBE2List() const {
    return collectMBE2sOfMBE1List(edges_);
}

NearList<MBE3> MBE0::getMBE3List() const {
    return gatherMBE3sOfMBE2List(getMBE2List());
}

NearList<MBE0> MBE0::getNeighbourMBE0s() const {
    return collectParts<MBE0>(edges_, [this](const MBE1& edge) { return std::array{edge.otherEnd(*this)}; });
}

MBE1* MBE0::findMBE1To(const MBE0& other) const {
    const auto found = findOrientedEdge(*this, other);
    return found ? found->edge : nullptr;
}

NearList<MBE1> MBE0::unionMBE1s(const MBE0& other) const {
    return uniteById(getMBE1List(), other.getMBE1List());
}

NearList<MBE1> MBE0::commonMBE1s(const MBE0& other) const {
    return intersectById(getMBE1List(), other.getMBE1List());
}

NearList<MBE1> MBE0::commonMBE1sWith(EntitySpan<MBE1> edges) const {
    NearList<MBE1> given = copyOf(edges);
    sortUniqueById(given);
    return edges_.empty() ? given : intersectById<MBE1>(edges_, given);
}

EdgeLengthRange MBE0::getEdgeLengthRange() const {
    EdgeLengthRange range;
    for (MBE1* edge : edges_) {
        const double length = edge->getLength();
        if (!range.minEdge || length < range.minLength) {
            range.minLength = length;
            range.minEdge = edge;
        }
        if (!range.maxEdge || length > range.maxLength) {
            range.maxLength = length;
            range.maxEdge = edge;
        }
        range.box.unite(edge->getBox());
    }
    return range;
}

void MBE0::addMBE1Xrf(MBE1& edge) {
    addById(edges_, &edge);
}

Status MBE0::subtractMBE1Xrf(MBE1& edge) {
    if (edges_.empty())
        return fail("MBE0", 2, " Trying to subtract xrf from one that never had anything in it ");
    edges_.remove(&edge);
    return Status::Ok;
}

Status MBE0::replaceInMBE1s(MBE0& other) {
    if (edges_.empty())
        return fail();
    for (MBE1* edge : copyOf(getMBE1List()))
        if (!edge->hasEnd(other))
            TS_TRY(handOver(*edge, *this, other));
    TS_TRY(release());
    return Status::Ok;
}

} // namespace tessara::mesher
