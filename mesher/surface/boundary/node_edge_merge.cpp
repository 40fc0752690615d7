#include "mesher/surface/boundary/node_edge_merge.h"

#include "mesher/attributes/debug_stream.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/distance.h"
#include "mesher/foundation/numeric.h"
#include "mesher/geometry/curve.h"
#include "mesher/surface/boundary/boundary_edges.h"
#include "mesher/surface/boundary/merge_roles.h"

#include <algorithm>
#include <optional>

namespace tessara::mesher {

namespace {

/// A node this near an edge, over the longer of that and the node's own edges, makes a sliver.
constexpr double kDistanceRatioLimit = 0.02;
/// About 9.9 degrees.
constexpr double kSharpCosine = 0.985;
/// A foot this near an end or the middle of the edge, over its length, is taken to be there.
constexpr double kSnapZone = 0.05;
/// An edge from the node that is shorter than this many tolerances is a step in the boundary, not the side of a gap.
constexpr double kStepInTolerances = 2.0;
// A sharp angle alone justifies a merge only over a distance within one of these.
constexpr double kSharpReachInTolerances = 5.0;
constexpr double kSharpReachInLengths = 0.1;
/// The ratio of two successive edges below which they are evened out.
constexpr double kUnevenSpacing = 0.1;

/// The parameter of a point of `edge`. The node at the seam of a closed curve has two; that nearer to the edge counts.
std::optional<double> parameterOf(const MBPoint& point, const MBE1& edge) {
    const GeomPoint* middle = edge.ownsMidPoint() ? edge.getOwnedMidPoint()->getPrimeGeomPoint() : nullptr;
    std::optional<double> t;
    for (const GeomPoint& record : point.records())
        if (record.getTopoid() == edge.getTopoid() &&
            (!t || (middle && std::abs(record.getU() - middle->getU()) < std::abs(*t - middle->getU()))))
            t = record.getU();
    return t;
}

/// Moves `foot`, a point between the points `p` and `q` of the edge, onto the edge's curve.
Status projectOntoCurve(const MBE1& edge, const MBPoint& p, const MBPoint& q, Point3& foot) {
    const MeshAttData* attribute = findAttribute(edge.getTopoid());
    const std::optional<double> atP = parameterOf(p, edge);
    const std::optional<double> atQ = parameterOf(q, edge);
    if (!attribute || !attribute->curve() || !atP || !atQ)
        return fail();
    const double guess =
        (q.position().distance(foot) * *atP + p.position().distance(foot) * *atQ) / p.position().distance(q.position());
    CurvePoint nearest;
    TS_TRY(attribute->curve()->project(foot, guess, nearest));
    foot = nearest.point;
    return Status::Ok;
}

/// Where two edges of one boundary meet at `joint` and one is far shorter, collapses that and halves the other.
Status evenOutSpacing(MBE1& edge, MBE0& joint, const LinkSets& links) {
    if (joint.edgeCount() != 2)
        return Status::Ok;
    MBE1& next = *joint.getMBE1List()[joint.getMBE1List()[0] == &edge];
    MBE1& shorter = edge.getLength() < next.getLength() ? edge : next;
    const MBE1& longer = &shorter == &edge ? next : edge;
    if (!(shorter.getLength() < kUnevenSpacing * longer.getLength()))
        return Status::Ok;
    TopoidSet faces;
    TopoidSet nextFaces;
    TS_TRY(edge.collectTopoids(faces));
    TS_TRY(next.collectTopoids(nextFaces));
    if (!std::ranges::equal(faces, nextFaces))
        return Status::Ok;

    auto [gone, kept] = shorter.getMBE0s();
    if (gone->getPoint().isOnVertex() && !kept->getPoint().isOnVertex())
        std::swap(gone, kept);
    const std::int32_t longerId = longer.getId();
    bool merged = false;
    TS_TRY(gone->mergeInto(*kept, merged));
    SplitHalves halves;
    if (MBE1* stretched = MBE1::findById(longerId))
        TS_TRY(stretched->split({}, links, halves));
    return Status::Ok;
}

/// A merge may leave a stub beside a long edge, one node away from the survivor. The repair may take that away too.
Status repairSpacingAround(std::int32_t nodeId, const LinkSets& links) {
    SmallVector<std::int32_t, 8> edgeIds;
    if (const MBE0* node = MBE0::findById(nodeId))
        for (const MBE1* edge : node->getMBE1List())
            edgeIds.push_back(edge->getId());
    for (const std::int32_t edgeId : edgeIds) {
        const MBE0* node = MBE0::findById(nodeId);
        MBE1* edge = MBE1::findById(edgeId);
        if (node && edge && edge->hasEnd(*node))
            TS_TRY(evenOutSpacing(*edge, *edge->otherEnd(*node), links));
    }
    return Status::Ok;
}

/// One trial of a node against an edge.
class NodeEdgeMerge {
public:
    NodeEdgeMerge(const VisitedNode& visited, MBE1& edge, double tolerance, const LinkSets& links)
        : visited_(visited), position_(visited.node.getPosition()), edge_(edge), edgeId_(edge.getId()),
          tolerance_(tolerance), links_(links), referenceLength_(std::max(edge.getLength(), visited.longestEdge)) {}

    Status run(MergeOutcome& outcome) {
        outcome = MergeOutcome::Untouched;
        bool wanted = false;
        TS_TRY(isWanted(wanted));
        if (!wanted)
            return Status::Ok;

        MBE0* target = nullptr;
        TS_TRY(findTarget(target));
        if (!MBE1::findById(edgeId_))
            outcome = MergeOutcome::Touched;
        if (!target || !(isNear() || isSharp()))
            return Status::Ok;
        traceTrial();

        MergeRoles roles;
        TS_TRY(chooseMergeRoles(visited_, *target,
                                {distance_, footDistance_, tolerance_, withinDistance() || isSharp()}, roles));
        return roles.kept ? merge(roles, outcome) : Status::Ok;
    }

private:
    /// The edge, if any, from the node to one end of the edge on trial.
    struct Side {
        const MBE1* edge = nullptr;
        bool sharp = false; ///< it leaves that end in nearly the direction of the edge on trial

        bool isBlunt() const { return edge && !sharp; }
    };

    bool withinDistance() const { return footDistance_ < tolerance_; }
    bool withinRatio() const { return footDistance_ / referenceLength_ < kDistanceRatioLimit; }
    bool isNear() const { return withinDistance() || withinRatio(); }
    bool isSharp() const { return sides_[0].sharp || sides_[1].sharp; }

    Status isWanted(bool& wanted) {
        wanted = false;
        TopoidSet faces;
        TS_TRY(edge_.collectTopoids(faces));
        if (!shareTopoid(visited_.topoids, faces))
            return Status::Ok;
        if (edge_.getLength() == 0.0)
            return fail();
        bool beside = false;
        TS_TRY(findFoot(beside));
        if (!beside)
            return Status::Ok;
        for (const int end : {0, 1})
            TS_TRY(findSide(*edge_.getMBE0(end), sides_[end]));
        // A step joins the node to one end of the edge. With sides to both ends the node is the tip of a tooth over
        // the edge, as a strip that has closed on either side of it leaves, and it closes like any gap.
        const auto isStep = [&](int end) {
            const Side& side = sides_[end];
            return side.isBlunt() && side.edge->getLength() < kStepInTolerances * tolerance_ && !sides_[1 - end].edge &&
                   !isClosingGap(end);
        };
        wanted = (visited_.acrossSlot || (!isStep(0) && !isStep(1))) && (isNear() || isSharpSliver());
        return Status::Ok;
    }

    /// Whether the edge on trial stays within the tolerance of the line of the side that reaches its `end`, all the
    /// way to its far end. Two boundaries that run closer than the tolerance, as the sides of a strip, are then
    /// closing from where they have already met, and the short side is the last merge, not a step: refused there, a
    /// strip would close only as far as the merges from its ends run sharper than a sliver.
    bool isClosingGap(int end) const {
        const Point3& joint = edge_.getMBE0(end)->getPosition();
        const Point3& farEnd = edge_.getMBE0(1 - end)->getPosition();
        Vector3 along = position_ - joint;
        if (!along.normalize())
            return false;
        const Vector3 offset = farEnd - joint;
        return (offset - along * offset.dot(along)).length() < tolerance_;
    }

    /// The node is beside the edge when its perpendicular meets the chord, or a half of a curved edge.
    Status findFoot(bool& beside) {
        SmallVector<const MBPoint*, 3> path{&edge_.getMBE0(0)->getPoint()};
        if (const MBPoint* middle = edge_.getMidMBPoint())
            path.push_back(middle);
        path.push_back(&edge_.getMBE0(1)->getPoint());

        beside = false;
        for (std::size_t i = 1; i < path.size() && !beside; ++i) {
            const PointOnSegment onChord =
                closestPointOnSegment(position_, path[i - 1]->position(), path[i]->position());
            beside = onChord.inside;
            foot_ = onChord.point;
            if (beside && topoidDimension(edge_.getTopoid()) == kEdgeDimension)
                TS_TRY(projectOntoCurve(edge_, *path[i - 1], *path[i], foot_));
            footDistance_ = std::min(position_.distance(onChord.point), position_.distance(foot_));
        }
        distance_ = footDistance_;
        return Status::Ok;
    }

    Status findSide(const MBE0& end, Side& side) const {
        side.edge = visited_.node.findMBE1To(end);
        if (!side.edge)
            return Status::Ok;
        Vector3 alongSide = side.edge->getMidPoint() - end.getPosition();
        Vector3 alongEdge = edge_.getMidPoint() - end.getPosition();
        if (!alongSide.normalize() || !alongEdge.normalize())
            return fail();
        side.sharp = alongSide.dot(alongEdge) > kSharpCosine;
        return Status::Ok;
    }

    /// A sharp corner is closed up while it is narrow, unless it makes a usable triangle as it is.
    bool isSharpSliver() const {
        if (!isSharp() ||
            footDistance_ > std::max(kSharpReachInTolerances * tolerance_, kSharpReachInLengths * referenceLength_))
            return false;
        if (!sides_[0].edge || !sides_[1].edge)
            return true;
        const auto [a, b] = edge_.getEndPositions();
        const Tri6 nodes{
            position_, b, a, sides_[1].edge->getMidPoint(), edge_.getMidPoint(), sides_[0].edge->getMidPoint()};
        return quadTriQuality(nodes) <= getMesherParameter(Parameter::MinTriangleQuality);
    }

    /// The end at the foot, or null when that will not do; else a new node, which replaces the edge by two.
    Status findTarget(MBE0*& target) {
        const auto [a, b] = edge_.getEndPositions();
        const std::array gaps{foot_.squaredDistance(a), foot_.squaredDistance(b),
                              foot_.squaredDistance(edge_.getMidPoint())};
        const double length = edge_.getLength();
        const auto footIsAt = [&](int i) {
            return gaps[i] < std::min({gaps[(i + 1) % 3], gaps[(i + 2) % 3], square(kSnapZone * length)});
        };
        for (const int end : {0, 1}) {
            if (!footIsAt(end))
                continue;
            distance_ = position_.distance(edge_.getMBE0(end)->getPosition());
            const bool refused =
                distance_ > tolerance_ && (sides_[end].isBlunt() || (sides_[1 - end].sharp && !isNear()));
            target = refused ? nullptr : edge_.getMBE0(end);
            return Status::Ok;
        }

        constexpr int kMiddle = 2;
        SplitHalves halves;
        TS_TRY(footIsAt(kMiddle) ? edge_.split({}, links_, halves) : edge_.splitAtPoint(foot_, {}, links_, halves));
        target = halves.first->getMBE0(1);
        referenceLength_ = std::max({length, halves.first->getLength(), halves.second->getLength()});
        return Status::Ok;
    }

    Status merge(const MergeRoles& roles, MergeOutcome& outcome) const {
        const std::int32_t keptId = roles.kept->getId();
        const bool yields = roles.kept != &visited_.node;
        if (isDebugOn())
            debugStream() << " merge mbe0 " << roles.gone->getId() << " into " << keptId << std::endl;
        bool merged = false;
        TS_TRY(roles.gone->mergeInto(*roles.kept, merged));
        if (merged)
            TS_TRY(repairSpacingAround(keptId, links_));
        if (yields || !MBE0::findById(keptId))
            outcome = MergeOutcome::Yielded;
        else
            outcome = merged ? MergeOutcome::Merged : MergeOutcome::Touched;
        return Status::Ok;
    }

    void traceTrial() const {
        if (!isDebugOn())
            return;
        const auto text = [](bool holds) { return holds ? "True\n" : "False\n"; };
        debugStream() << " Process mbe0 " << visited_.node.getId() << " with mbe1 " << edgeId_ << '\n'
                      << " within Dist Tol:" << text(withinDistance())
                      << " within Dist Ratio Tol:" << text(withinRatio())
                      << " sharpe angle on left:" << text(sides_[0].sharp)
                      << " sharpe angle on right:" << text(sides_[1].sharp) << std::flush;
    }

    const VisitedNode& visited_;
    const Point3 position_;
    MBE1& edge_; ///< gone after a split
    const std::int32_t edgeId_;
    const double tolerance_;
    const LinkSets& links_;

    double referenceLength_;
    Point3 foot_;               ///< the point of the edge nearest to the node
    double footDistance_ = 0.0; ///< from the curve or from its chord, whichever is nearer
    double distance_ = 0.0;     ///< the same, or that of the end with which the node is to merge
    std::array<Side, 2> sides_; ///< by the end of the edge
};

} // namespace

Status mergeNodeWithEdge(const VisitedNode& visited, MBE1& edge, double tolerance, const LinkSets& links,
                         MergeOutcome& outcome) {
    return NodeEdgeMerge(visited, edge, tolerance, links).run(outcome);
}

} // namespace tessara::mesher
