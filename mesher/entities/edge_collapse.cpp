// Collapsing an edge, so that one of its ends disappears into the other.

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/keep_alive.h"
#include "mesher/entities/replacement.h"

#include <algorithm>
#include <vector>

namespace tessara::mesher {

namespace {

/// An edge shorter than this part of the tolerance is no feature, whatever it joins.
constexpr double kNegligibleLength = 0.01;
constexpr std::size_t kMaxEntitiesAtNode = 200;

struct CollapseEnds {
    MBE0& gone;
    MBE0& kept;
};

double totalEdgeLength(const MBE0& node) {
    double total = 0.0;
    for (const MBE1* edge : node.getMBE1List())
        total += edge->getLength();
    return total;
}

/// The end of the lower `rank` is kept; of equals, the one with the longer edges.
CollapseEnds chooseEnds(const MBE1& edge, int (*rank)(const MBE0&)) {
    MBE0& end0 = *edge.getMBE0(0);
    MBE0& end1 = *edge.getMBE0(1);
    const bool keepEnd0 =
        rank(end0) != rank(end1) ? rank(end0) < rank(end1) : totalEdgeLength(end0) > totalEdgeLength(end1);
    return keepEnd0 ? CollapseEnds{end1, end0} : CollapseEnds{end0, end1};
}

int verticesFirst(const MBE0& node) {
    return node.getPoint().isOnVertex() ? 0 : 1;
}

/// Of the model entity that the node lies on.
int dimensionOf(const MBE0& node) {
    return node.getPoint().isOnVertex() ? kVertexDimension : topoidDimension(node.getPoint().getPrimeTopoid());
}

bool liesOnModelEdge(const MBE1& edge) {
    return topoidDimension(edge.getTopoid()) == kEdgeDimension;
}

/// A node that is classified on its vertex alone names only the model edges there, so their faces are added.
Status collectEntitiesAround(const MBE0& node, TopoidSet& around) {
    TS_TRY(node.collectTopoids(around));
    for (const Topoid topoid : TopoidSet(around))
        if (topoidDimension(topoid) == kEdgeDimension)
            for (const OrientedAtt& face : findAttribute(topoid)->getResolvedUsingEntities())
                addTopoid(around, face.attribute->id());
    return around.size() <= kMaxEntitiesAtNode ? Status::Ok : fail();
}

/// Whether a face at one end alone faces away from a face at the other alone, as the two sides of a plate do. Faces
/// that face each other, as the floor and ceiling of a slot do, hold only a void between them, which may close.
Status joinsOpposedFaces(const MBE1& edge, bool& opposed) {
    std::array<TopoidSet, 2> around;
    for (const int end : {0, 1})
        TS_TRY(collectEntitiesAround(*edge.getMBE0(end), around[end]));
    std::array<SmallVector<Vector3, 8>, 2> normals;
    for (const int end : {0, 1})
        TS_TRY(edge.getMBE0(end)->getPoint().collectFaceNormals(around[end], around[1 - end], normals[end]));

    opposed = false;
    const Vector3 across = edge.getMBE0(1)->getPosition() - edge.getMBE0(0)->getPosition();
    for (const Vector3& first : normals[0])
        for (const Vector3& second : normals[1])
            opposed = opposed || (first.dot(second) < mesherParameters().edgeAngleCosineLimit &&
                                  !(first.dot(across) > 0.0 && second.dot(across) < 0.0));
    return Status::Ok;
}

/// Where the two ends have a neighbour in common, the collapse lays the edges from it to them onto one another. Done to
/// a loop of three, the last step of collapsing the short edges of a round hole one by one, that closes the hole. So
/// the edges must lie within the tolerance of each other at their middles, as the two sides of a gap narrower than the
/// tolerance do, and the collapse is refused where they lie further apart, as the two halves of a hole wider than it.
bool foldsWideLoop(const MBE1& edge, double tolerance) {
    const MBE0& end0 = *edge.getMBE0(0);
    const MBE0& end1 = *edge.getMBE0(1);
    for (const MBE0* common : intersectById<MBE0>(end0.getNeighbourMBE0s(), end1.getNeighbourMBE0s())) {
        const MBE1* toEnd0 = common->findMBE1To(end0);
        const MBE1* toEnd1 = common->findMBE1To(end1);
        if (toEnd0 && toEnd1 && toEnd0->getMidPoint().distance(toEnd1->getMidPoint()) > tolerance)
            return true;
    }
    return false;
}

Status straighten(MBE1& edge) {
    edge.setStraight(true);
    if (MBPoint* mid = edge.getOwnedMidPoint())
        mid->invalidateParameters();
    return edge.updateGeometry();
}

/// The collapse of an edge with two triangles. Their other edges fall together in pairs, one pair at each apex.
class FaceCollapse {
public:
    explicit FaceCollapse(MBE1& edge) : FaceCollapse(edge, chooseEnds(edge, dimensionOf)) {}

    Status isAllowed(bool& allowed) const {
        allowed = false;
        if (!keepsSurfaceManifold() || !keepsModelShape())
            return Status::Ok;
        MBE2* doubled = nullptr;
        TS_TRY(findMBE2ByMBE0s(kept_, *wings_[0].apex, *wings_[1].apex, doubled));
        allowed = !doubled;
        return Status::Ok;
    }

    Status run(Topoid linkTopoid, bool linkAlways, const Links& faceLinks) {
        const NearList<MBE2> oldFaces = gone_.getMBE2List();
        const std::vector<NewFace> newFaces = planFaces(oldFaces);
        KeepAlive<MBE1> held;
        for (MBE2* face : oldFaces)
            for (MBE1* side : face->getMBE1s())
                held.add(*side);
        for (MBE2* face : oldFaces) {
            removeFromModelFace(*face);
            TS_TRY(retireFace(*face));
        }

        TS_TRY(moveEdges());
        for (const auto& [traits, corners] : newFaces) {
            const bool linked = linkAlways || traits.topoid == linkTopoid;
            MBE2* face = traits.makeFace(corners, {.faces = linked ? faceLinks : Links{}});
            if (!face)
                return fail();
            addToModelFace(*face);
        }
        return Status::Ok;
    }

private:
    /// A triangle of the edge: its third corner, and its edges from there to the end that goes and the one that stays.
    struct Wing {
        MBE0* apex;
        MBE1* toGone;
        MBE1* toKept;
    };
    struct NewFace {
        FaceTraits traits;
        FaceCorners corners;
    };

    FaceCollapse(MBE1& edge, const CollapseEnds& ends)
        : edge_(edge), gone_(ends.gone),
          kept_(ends.kept), wings_{wingOf(*edge.getMBE2List()[0]), wingOf(*edge.getMBE2List()[1])} {}

    Wing wingOf(const MBE2& face) const {
        return {face.getOppositeMBE0(edge_), face.getOppositeMBE1(kept_), face.getOppositeMBE1(gone_)};
    }

    /// A further common neighbour would end up with two edges to the kept node.
    bool keepsSurfaceManifold() const {
        return gone_.tetCount() == 0 && wings_[0].apex != wings_[1].apex &&
               intersectById<MBE0>(gone_.getNeighbourMBE0s(), kept_.getNeighbourMBE0s()).size() == wings_.size();
    }

    bool keepsModelShape() const {
        const auto isPinned = [](const MBE0* node) {
            const GeomPoint* prime = node->getPoint().getPrimeGeomPoint();
            return prime && prime->isVertexOrSingular();
        };
        const auto joinsModelEdges = [](const Wing& wing) {
            return liesOnModelEdge(*wing.toGone) && liesOnModelEdge(*wing.toKept);
        };
        // A node on a model edge may only slide along it, and one on a vertex not at all.
        const int dimension = dimensionOf(gone_);
        return dimension != kVertexDimension && (dimension != kEdgeDimension || liesOnModelEdge(edge_)) &&
               std::ranges::none_of(std::array{&gone_, &kept_, wings_[0].apex, wings_[1].apex}, isPinned) &&
               std::ranges::none_of(wings_, joinsModelEdges);
    }

    std::vector<NewFace> planFaces(const NearList<MBE2>& oldFaces) const {
        std::vector<NewFace> faces;
        for (const MBE2* face : oldFaces) {
            if (face->hasMBE1(edge_))
                continue;
            faces.push_back({FaceTraits(*face), withCorner(face->getMBE0s(), gone_, kept_)});
            faces.back().traits.planar = isPlanarModelFace(face->getTopoid());
        }
        return faces;
    }

    /// Where the edge that goes lay on a model edge, the one that stays now does.
    static Status closeWing(const Wing& wing) {
        if (liesOnModelEdge(*wing.toGone)) {
            const MBPoint* mid = wing.toGone->getOwnedMidPoint();
            wing.toKept->createMidPoint() = mid ? *mid : MBPoint({}, wing.toGone->getTopoid());
            wing.toKept->setOnModelEdge(wing.toGone->isOnModelEdge());
            TS_TRY(straighten(*wing.toKept));
            replaceInModelEdges(*wing.toGone, {wing.toKept});
        }
        return retireEdge(*wing.toGone);
    }

    /// With the last of its edges the node goes too.
    Status moveEdges() {
        for (const Wing& wing : wings_)
            TS_TRY(closeWing(wing));
        for (MBE1* edge : copyOf(gone_.getMBE1List())) {
            if (edge == &edge_)
                continue;
            TS_TRY(edge->replaceEnd(gone_, kept_));
            TS_TRY(straighten(*edge));
        }
        replaceInModelEdges(edge_, {});
        TS_TRY(retireEdge(edge_));
        return Status::Ok;
    }

    MBE1& edge_;
    MBE0& gone_;
    MBE0& kept_;
    const std::array<Wing, 2> wings_;
};

} // namespace

Status MBE1::collapseShortEdge(bool& collapsed, double tolerance) {
    collapsed = false;
    const MeshAttData* attribute = findAttribute(getTopoid());
    if (!attribute)
        return fail();
    if (getLength() > kNegligibleLength * tolerance) {
        if (!attribute->isDefeaturable())
            return Status::Ok;
        bool opposed = false;
        TS_TRY(joinsOpposedFaces(*this, opposed));
        if (opposed || foldsWideLoop(*this, tolerance))
            return Status::Ok;
    }

    const CollapseEnds ends = chooseEnds(*this, verticesFirst);
    const Flags before = flags_;
    setDeletable(true);
    setOnModelEdge(false);
    TS_TRY(ends.gone.mergeInto(ends.kept, collapsed));
    if (!collapsed)
        flags_ = before;
    return Status::Ok;
}

Status MBE1::collapseInFace(Topoid face, bool linkAlways, const Links& faceLinks, bool& done) {
    done = false;
    if (faceCount() != 2)
        return Status::Ok;
    FaceCollapse collapse(*this);
    bool allowed = false;
    TS_TRY(collapse.isAllowed(allowed));
    if (allowed)
        TS_TRY(collapse.run(face, linkAlways, faceLinks));
    done = allowed;
    return Status::Ok;
}

} // namespace tessara::mesher
