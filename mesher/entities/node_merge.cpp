// Merging one node of a mesh of edges into another, and the edges that fall together by it.

#include "mesher/attributes/run_state.h"
#include "mesher/entities/keep_alive.h"
#include "mesher/entities/mid_point.h"
#include "mesher/entities/replacement.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

bool holds(const OrientedAttList& list, const MeshAttData* attribute) {
    return std::ranges::find(list, attribute, &OrientedAtt::attribute) != list.end();
}

/// Does not project again for a record that the point has.
Status ensureRecord(MBPoint& point, Topoid topoid) {
    return point.findGeomPoint(topoid) ? Status::Ok : point.classifyOn(topoid);
}

Status ensureMidPoint(MBE1& edge) {
    if (edge.ownsMidPoint())
        return Status::Ok;
    auto mid = std::make_unique<MBPoint>();
    TS_TRY(makeMidMBPointBetween(edge.getTopoid(), *edge.getMBE0(0), *edge.getMBE0(1), *mid));
    edge.adoptMidPoint(std::move(mid));
    return Status::Ok;
}

/// Two edges of one face that fall together cancel: the face between them has closed up. An edge that falls on such a
/// pair bounds the face again; a pair that falls on another does not, for both closed.
void combineSides(const MBE1& gone, MBE1& kept, Topoid face, SideCode direction) {
    GeomPoint& own = *kept.getOwnedMidPoint()->findGeomPoint(face);
    const GeomPoint* other = gone.getOwnedMidPoint()->findGeomPoint(face);
    if (other && other->getSideCode() == SideCode::Cancelled && own.getSideCode() == SideCode::Cancelled) {
        kept.setMergedSide(true);
        return;
    }
    if (own.getSideCode() == SideCode::Cancelled) {
        own.setSideCode(SideCode::Along);
        kept.setMergedSide(true);
    } else if (other && other->getSideCode() == SideCode::Cancelled) {
        own.setSideCode(direction);
        kept.setMergedSide(true);
    } else {
        own.setSideCode(SideCode::Cancelled);
        if (other && gone.hasMergedSide())
            kept.setMergedSide(true);
    }
}

/// The side of a face that `kept` takes over from `gone`. An edge that has fallen on another already runs along or
/// against the face's own edge, and turns once more with `kept`: a strip that closes onto a second one before it
/// closes itself hands its face over twice, and the second turn alone would reverse it.
SideCode carriedSide(const GeomPoint* before, bool reversed) {
    const bool goneReversed = before && before->getSideCode() == SideCode::Reversed;
    return goneReversed != reversed ? SideCode::Reversed : SideCode::Along;
}

/// Gives the point of `kept` a record, with its side code, for every face of either edge. A face that had closed up
/// on `gone` stays closed on `kept`: the edges that fell together there do not bound it again by falling on another.
Status mergeFaceRecords(MBE1& gone, MBE1& kept, bool reversed) {
    OrientedAttList goneFaces;
    OrientedAttList keptFaces;
    TS_TRY(gone.collectAttributes(goneFaces));
    TS_TRY(kept.collectAttributes(keptFaces));
    MBPoint& mid = *kept.getOwnedMidPoint();
    for (const OrientedAtt& face : keptFaces)
        TS_TRY(ensureRecord(mid, face.attribute->id()));

    const SideCode direction = reversed ? SideCode::Reversed : SideCode::Along;
    for (const OrientedAtt& face : goneFaces) {
        const Topoid topoid = face.attribute->id();
        TS_TRY(ensureRecord(mid, topoid));
        const GeomPoint* before = gone.getOwnedMidPoint()->findGeomPoint(topoid);
        const bool closed = before && before->getSideCode() == SideCode::Cancelled;
        if (holds(keptFaces, face.attribute))
            combineSides(gone, kept, topoid, direction);
        else
            mid.findGeomPoint(topoid)->setSideCode(closed ? SideCode::Cancelled : carriedSide(before, reversed));
        if (closed && !holds(keptFaces, face.attribute))
            kept.setMergedSide(true);
    }
    return Status::Ok;
}

/// The edges from one node to both of two that merge.
struct EdgePair {
    MBE1* gone;
    MBE1* kept;
    bool reversed;
};
using EdgePairs = SmallVector<EdgePair, 4>;

Status findEdgePairs(const MBE0& gone, const MBE0& kept, EdgePairs& pairs) {
    for (const MBE0* common : intersectById<MBE0>(gone.getNeighbourMBE0s(), kept.getNeighbourMBE0s())) {
        if (common == &gone || common == &kept)
            continue;
        MBE1* toGone = common->findMBE1To(gone);
        MBE1* toKept = common->findMBE1To(kept);
        if (!toGone || !toKept)
            return fail();
        pairs.push_back({toGone, toKept, toGone->findEnd(*common) != toKept->findEnd(*common)});
    }
    return Status::Ok;
}

Status shareModelFace(const EdgePair& pair, bool& shared) {
    OrientedAttList goneFaces;
    OrientedAttList keptFaces;
    TS_TRY(pair.gone->collectAttributes(goneFaces));
    TS_TRY(pair.kept->collectAttributes(keptFaces));
    shared = std::ranges::any_of(goneFaces, [&](const OrientedAtt& face) { return holds(keptFaces, face.attribute); });
    return Status::Ok;
}

Status takeOverClassification(const MBPoint& gone, MBPoint& kept) {
    for (const Topoid topoid : gone.collectTopoids())
        TS_TRY(ensureRecord(kept, topoid));
    if (!gone.isMovable())
        kept.setMovable(false);
    for (int dimension = kVertexDimension; dimension <= kVolumeDimension; ++dimension)
        if (gone.isClassifiedOn(dimension))
            kept.markClassifiedOn(dimension);
    return Status::Ok;
}

/// Releases the edge between two merging nodes; either goes with it if it has no other.
Status dropJoiningEdge(MBE1& edge, MBE0& kept) {
    const std::int32_t keptId = kept.getId();
    const auto vertices = verticesHolding(kept);
    replaceInModelEdges(edge, {});
    TS_TRY(edge.release());
    if (!MBE0::findById(keptId))
        for (MeshAttData* vertex : vertices)
            vertex->replaceMBE0(nullptr);
    return Status::Ok;
}

} // namespace

SmallVector<MeshAttData*, 4> verticesHolding(const MBE0& node) {
    SmallVector<MeshAttData*, 4> vertices;
    for (const Topoid topoid : node.getPoint().collectTopoids())
        if (MeshAttData* attribute = findAttribute(topoid); attribute && attribute->getMBE0() == &node)
            vertices.push_back(attribute);
    return vertices;
}

Status MBE1::collectModelEdgeAttributes(OrientedAttList& attributes) const {
    attributes.clear();
    for (const Topoid topoid : getClassifiedTopoids()) {
        if (topoidDimension(topoid) != kEdgeDimension)
            continue;
        MeshAttData* attribute = findAttribute(topoid);
        if (!attribute)
            return fail();
        attributes.push_back({attribute, false});
    }
    return Status::Ok;
}

Status MBE1::mergeInto(MBE1& kept, bool reversed) {
    TS_TRY(ensureMidPoint(kept));
    TS_TRY(ensureMidPoint(*this));
    TS_TRY(mergeFaceRecords(*this, kept, reversed));
    OrientedAttList modelEdges;
    TS_TRY(collectModelEdgeAttributes(modelEdges));
    for (const OrientedAtt& modelEdge : modelEdges)
        TS_TRY(ensureRecord(*kept.midPoint_, modelEdge.attribute->id()));
    replaceInModelEdges(*this, {&kept});
    kept.setMerged(true);
    kept.setStraight(false);
    TS_TRY(kept.updateGeometry());
    TS_TRY(retireEdge(*this));
    return Status::Ok;
}

Status MBE0::mergeInto(MBE0& kept, bool& merged) {
    merged = false;
    if (edges_.empty() || kept.edges_.empty() || &kept == this)
        return fail();
    EdgePairs pairs;
    TS_TRY(findEdgePairs(*this, kept, pairs));
    for (const EdgePair& pair : pairs) {
        bool shared = false;
        TS_TRY(shareModelFace(pair, shared));
        if (!shared)
            return Status::Ok;
    }

    TS_TRY(takeOverClassification(*point_, kept.getPoint()));
    for (MeshAttData* vertex : verticesHolding(*this))
        vertex->replaceMBE0(&kept);

    // From here on, this node goes as soon as it has lost its last edge. The kept node stays though the joining edge
    // was its only one, as at the free end of a cut, for it takes the other edges of this node.
    const std::int32_t id = getId();
    const std::int32_t keptId = kept.getId();
    KeepAlive<MBE0> keptStays;
    if (edgeCount() > 1)
        keptStays.add(kept);
    if (MBE1* joining = findMBE1To(kept))
        TS_TRY(dropJoiningEdge(*joining, kept));
    if (findById(id) && !findById(keptId))
        return fail();
    for (const EdgePair& pair : pairs)
        TS_TRY(pair.gone->mergeInto(*pair.kept, pair.reversed));
    if (findById(id))
        TS_TRY(replaceInMBE1s(kept));
    merged = true;
    return Status::Ok;
}

} // namespace tessara::mesher
