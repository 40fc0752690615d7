// Splitting an edge, and with it its triangles and tetrahedra.

#include "mesher/entities/edge_split.h"

#include "mesher/attributes/run_state.h"
#include "mesher/entities/keep_alive.h"
#include "mesher/entities/mid_point.h"
#include "mesher/entities/replacement.h"
#include "mesher/geometry/curve.h"
#include "mesher/geometry/surface.h"

#include <algorithm>
#include <optional>

namespace tessara::mesher {

namespace {

/// The model entities that the halves of an edge will lie on.
TopoidSet topoidsOfHalves(const MBE1& edge) {
    return edge.isMerged() ? edge.getClassifiedTopoids() : TopoidSet{edge.getTopoid()};
}

/// Moves `point`, whose record of the face is `record`, onto the crease through `crease`.
Status snapToCrease(MBPoint& point, GeomPoint& record, const GeomPoint& crease) {
    const MeshAttData* face = findAttribute(record.getTopoid());
    if (!face || !face->surface())
        return fail();
    const Uv uv = crease.getCreaseDirection() == CreaseDirection::U ? Uv{crease.getU(), record.getV()}
                                                                    : Uv{record.getU(), crease.getV()};
    Point3 position;
    TS_TRY(face->surface()->evaluate(uv, position));
    point.setPosition(position);
    record.setUV(uv);
    return Status::Ok;
}

/// An edge whose geometry is in doubt is not trusted to bend the triangles beside it.
bool hasDoubtfulGeometry(const MBE1* edge) {
    return edge->isFromMasterEdge() || edge->hasMovedEnd() || edge->isMerged();
}

/// One split of an edge at a new node.
class EdgeSplit {
public:
    EdgeSplit(MBE1& edge, MBE0& node, const SplitOptions& options, const LinkSets& links)
        : edge_(edge), node_(node), end0_(*edge.getMBE0(0)), end1_(*edge.getMBE0(1)), options_(options), links_(links),
          topoid_(edge.getTopoid()), topoids_(topoidsOfHalves(edge)), deletable_(edge.isDeletable()) {}

    Status run(SplitHalves& halves) {
        edge_.setDeletable(false);
        if (edge_.isNearCrease())
            TS_TRY(placeNodeOnCrease());
        if (placesSplitOnGeometry(edge_))
            TS_TRY(placeSplitPoint(edge_, node_.getPoint()));
        TS_TRY(makeHalf(end0_, node_, halves.first));
        TS_TRY(makeHalf(node_, end1_, halves.second));
        replaceInModelEdges(edge_, {halves.first, halves.second});
        // The pieces of a triangle that only separates two tetrahedra come with the pieces of those.
        for (MBE2* face : copyOf(edge_.getMBE2List()))
            if (face->tetCount() < 2 || face->isOnModelFace() || !face->isDeletable())
                TS_TRY(splitFace(*face));
        if (edge_.tetCount() > 0)
            TS_TRY(splitTets());
        TS_TRY(retireEdge(edge_));
        return Status::Ok;
    }

private:
    /// The node joins every crease on which both ends lie.
    Status placeNodeOnCrease() {
        const MBPoint& first = end0_.getPoint();
        const MBPoint& second = end1_.getPoint();
        if (!first.isNearCrease() || !second.isNearCrease() || first.getGeomPointCount() == 0)
            return fail();
        MBPoint& point = node_.getPoint();
        point.setNearCrease(true);
        for (const GeomPoint& crease : first.records()) {
            const CreaseDirection direction = crease.getCreaseDirection();
            const GeomPoint* atSecond = second.findGeomPoint(crease.getTopoid());
            if (direction == CreaseDirection::None || !atSecond || atSecond->getCreaseDirection() != direction)
                continue;
            Classification place;
            TS_TRY(point.classifyOn(crease.getTopoid(), place));
            if (!place.record)
                continue;
            place.record->setCreaseDirection(direction);
            if (crease.isDimension2() && crease.getTopoid() == topoid_)
                TS_TRY(snapToCrease(point, *place.record, crease));
        }
        return Status::Ok;
    }

    Status placeHalfMidPoint(const MBE0& from, const MBE0& to, MBPoint& mid) const {
        TS_TRY(makeMidMBPointBetween(topoid_, from, to, mid));
        for (const Topoid topoid : topoids_) {
            if (!mid.findGeomPoint(topoid))
                TS_TRY(mid.classifyOn(topoid));
            if (!edge_.isMerged() || topoidDimension(topoid) != kFaceDimension)
                continue;
            const GeomPoint* old = edge_.ownsMidPoint() ? edge_.getOwnedMidPoint()->findGeomPoint(topoid) : nullptr;
            if (!old)
                return fail();
            mid.findGeomPoint(topoid)->setSideCode(old->getSideCode());
        }
        return Status::Ok;
    }

    Status makeHalf(MBE0& from, MBE0& to, MBE1*& half) const {
        std::unique_ptr<MBPoint> mid;
        if (hasCurvedHalves(edge_)) {
            mid = std::make_unique<MBPoint>();
            TS_TRY(placeHalfMidPoint(from, to, *mid));
        }
        half = MBE1::initWithMidPoint(topoid_, from, to, std::move(mid), links_.edges);
        if (!half)
            return fail();
        for (const int side : {0, 1})
            half->setSideOpen(side, edge_.isSideOpen(side));
        half->setOnModelEdge(edge_.isOnModelEdge());
        half->setDeletable(deletable_);
        half->setNearCrease(edge_.isNearCrease());
        half->setMerged(edge_.isMerged());
        half->setMergedSide(edge_.hasMergedSide());
        half->setEndMoved(edge_.hasMovedEnd());
        // An end that was moved off the geometry can leave a half too bent to be used.
        if (half->hasMovedEnd())
            TS_TRY(half->relaxUntilAcceptable());
        return Status::Ok;
    }

    Status splitFace(MBE2& face) const {
        const FaceCorners corners = face.getMBE0s();
        const std::array others{face.getOppositeMBE1(end0_), face.getOppositeMBE1(end1_)};
        if (!others[0] || !others[1])
            return fail();
        FaceTraits traits(face);
        traits.planar = hasPlanarPieces(face, edge_);
        const bool listed = topoidDimension(traits.topoid) == kFaceDimension || options_.updateFaceLists;
        const bool linked = traits.topoid == options_.linkTopoid || options_.linkAllFaces;

        const KeepAlive<MBE1> held(others);
        if (listed)
            removeFromModelFace(face);
        TS_TRY(retireFace(face));
        for (const MBE0* end : {&end0_, &end1_}) {
            MBE2* piece = traits.makeFace(withCorner(corners, *end, node_), linked ? links_ : LinkSets{});
            if (!piece)
                return fail();
            if (traits.onModelFace)
                for (MBE1* side : piece->getMBE1s())
                    side->setOnModelEdge(true);
            if (listed)
                addToModelFace(*piece);
        }
        return Status::Ok;
    }

    Status splitTets() const {
        const NearList<MBE3> tets = edge_.getMBE3List();
        const QelEntity* body = runState().root ? topologyRoot().getRegion() : nullptr;
        SmallVector<TetCorners, 24> pieces;
        for (const MBE3* tet : tets)
            for (const MBE0* end : {&end0_, &end1_})
                pieces.push_back(withCorner(tet->getMBE0s(), *end, node_));
        TS_TRY(replaceTets(tets, pieces, body ? body->id() : tets.front()->getTopoid(), links_));
        return Status::Ok;
    }

    MBE1& edge_;
    MBE0& node_;
    MBE0& end0_;
    MBE0& end1_;
    const SplitOptions& options_;
    const LinkSets& links_;
    const Topoid topoid_;
    const TopoidSet topoids_;
    const bool deletable_;
};

Status splitAtNewNode(MBE1& edge, std::unique_ptr<MBPoint> point, const SplitOptions& options, const LinkSets& links,
                      SplitHalves& halves) {
    halves = {};
    point->setMovable(true);
    MBE0* node = MBE0::init(std::move(point), links.nodes);
    if (!node)
        return fail();
    return EdgeSplit(edge, *node, options, links).run(halves);
}

} // namespace

bool hasCurvedHalves(const MBE1& edge) {
    return edge.ownsMidPoint() || edge.isMerged() || edge.hasMovedEnd();
}

bool placesSplitOnGeometry(const MBE1& edge) {
    if (hasCurvedHalves(edge))
        return true;
    const MeshAttData* entity = findAttribute(edge.getTopoid());
    if (!entity)
        return false;
    if (entity->isEdge())
        return entity->curve() && entity->curve()->kind() != CurveKind::Line;
    return entity->isFace() && entity->surface() && entity->surface()->surfaceKind() != SurfaceKind::Plane;
}

bool hasPlanarPieces(const MBE2& face, const MBE1& edge) {
    return isPlanarModelFace(face.getTopoid()) || std::ranges::any_of(face.getMBE1s(), [&](const MBE1* side) {
               return side != &edge && hasDoubtfulGeometry(side);
           });
}

namespace {

/// Where the edge's geometry is in doubt, the point keeps the parameters it has and is projected only without them.
Status placeOnDoubtfulGeometry(const MBE1& edge, MBPoint& point) {
    const Point3 before = point.position();
    if (GeomPoint* record = point.findGeomPoint(edge.getTopoid()))
        record->setOnGeometry(false);
    Classification place;
    TS_TRY(point.classifyOn(edge.getTopoid(), place, Move::OntoGeometry));
    const auto [end0, end1] = edge.getEndPositions();
    if (place.position == end0 || place.position == end1)
        point.setPosition(before);
    return Status::Ok;
}

} // namespace

// The point's parameters may belong to another place: a straight edge's split point is put back on the chord once it
// has been placed on the geometry, and a mid-side point may have been drawn toward the chord. So it is projected
// afresh, and moved onto the projection even from within the entity's tolerance, where a node of the face belongs.
// Beyond the end of a curve every point projects onto that end, where the node would leave an empty half: there it
// stays where it was, with the parameters that it had.
Status placeSplitPoint(const MBE1& edge, MBPoint& point) {
    if (hasDoubtfulGeometry(&edge))
        return placeOnDoubtfulGeometry(edge, point);
    GeomPoint* record = point.findGeomPoint(edge.getTopoid());
    const std::optional<GeomPoint> kept = record ? std::optional(*record) : std::nullopt;
    if (record)
        record->setParametersValid(false);
    Classification place;
    TS_TRY(point.classifyOn(edge.getTopoid(), place));
    if (!place.record)
        return Status::Ok;
    const auto [end0, end1] = edge.getEndPositions();
    if (place.position == end0 || place.position == end1) {
        if (kept)
            *place.record = *kept;
        return Status::Ok;
    }
    if (place.record->isPrime() && place.position != point.position() && point.setPosition(place.position)) {
        point.invalidateParameters();
        place.record->setParametersValid(true);
        place.record->setOnGeometry(true);
    }
    return Status::Ok;
}

Status MBE1::newMidMBPoint(std::unique_ptr<MBPoint>& point) {
    point = midPoint_ ? std::make_unique<MBPoint>(*midPoint_) : std::make_unique<MBPoint>();
    if (!midPoint_)
        TS_TRY(makeMidMBPointBetween(topoid_, *ends_[0], *ends_[1], *point));
    if (isFlaggedStraight())
        point->forcePosition(getChordMidPoint());
    return Status::Ok;
}

Status MBE1::split(const SplitOptions& options, const LinkSets& links, SplitHalves& halves) {
    std::unique_ptr<MBPoint> point;
    TS_TRY(newMidMBPoint(point));
    TS_TRY(splitAtNewNode(*this, std::move(point), options, links, halves));
    return Status::Ok;
}

Status MBE1::splitAtPoint(Point3 point, const SplitOptions& options, const LinkSets& links, SplitHalves& halves) {
    auto placed = std::make_unique<MBPoint>(point, getTopoid());
    placed->invalidateParameters();
    TS_TRY(placed->classifyOn(getTopoid(), Move::OntoGeometry));
    for (const Topoid topoid : topoidsOfHalves(*this))
        TS_TRY(placed->classifyOn(topoid));
    TS_TRY(splitAtNewNode(*this, std::move(placed), options, links, halves));
    return Status::Ok;
}

Status MBE1::splitAtPosition(Point3 position, const SplitOptions& options, const LinkSets& links, SplitHalves& halves) {
    TS_TRY(splitAtNewNode(*this, std::make_unique<MBPoint>(position, getTopoid()), options, links, halves));
    return Status::Ok;
}

} // namespace tessara::mesher
