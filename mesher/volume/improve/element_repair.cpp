/*
 * Removes flat tetrahedra by rebuilding the mesh around them. The entry loop takes the elements
 * worst first and sends each by its shape class to the sliver or the cap repair. These pick the
 * variant by whether the edges or the base triangle lie inside the volume or on the model's
 * surface. The variants share one scheme: a trial node is set up, the new tetrahedra are written
 * down as corner lists, and their measures are compared with those of the old ones before the
 * trial is committed or discarded.
 */
#include "mesher/volume/improve/element_repair.h"

#include "mesher/attributes/run_state.h"
#include "mesher/entities/edge_split.h"
#include "mesher/foundation/distance.h"
#include "mesher/volume/improve/tet_measure.h"
#include "mesher/volume/improve/trial_node.h"

#include <cmath>

namespace tessara::mesher {

namespace {

// Inclusive: an edge with 200 tetrahedra is still split, while one with 201 makes `repairSliver`
// fail rather than skip the element.
constexpr int kMaxTetsAroundEdge = 200;
/// Over the length of a chord.
constexpr double kChordTolerance = 1e-10;

using TetFill = SmallVector<TetCorners, 64>;

bool isInVolume(Topoid topoid) {
    return topoidDimension(topoid) == kVolumeDimension;
}

// Slivers.

SmallVector<Segment, 2> chordsOf(const MBE1& edge) {
    const auto [end0, end1] = edge.getEndPositions();
    if (edge.isStraight())
        return {Segment(end0, end1)};
    // A curved edge is replaced by two chords that meet at its mid-side point, so a closest point
    // stays near the curve and not on the straight line between the ends.
    return {Segment(end0, edge.getMidPoint()), Segment(end1, edge.getMidPoint())};
}

/// Nothing when the chords of the edges come closest only end to end, or run parallel.
std::optional<std::array<Point3, 2>> closestEdgePoints(const MBE1& a, const MBE1& b) {
    std::optional<std::array<Point3, 2>> closest;
    // Up to four pairs of chords compete when both edges are curved. The huge start value lets the
    // first admissible pair in, and of equal distances the earlier pair is kept.
    double least = HUGE_VAL;
    for (const Segment& first : chordsOf(a))
        for (const Segment& second : chordsOf(b)) {
            const auto approach = closestPointsSegmentSegment(first, second, kChordTolerance * first.length());
            if (approach.inside && !approach.parallel && approach.squaredDistance < least) {
                least = approach.squaredDistance;
                closest = {approach.first.point, approach.second.point};
            }
        }
    return closest;
}

/// The tetrahedra around two opposite edges of a sliver, and the halves into which `node` would cut all but the sliver.
struct SliverSplit {
    // The sliver is replaced but gets no halves: with both of its edges cut at the same node, each
    // piece would have that node at two corners. With 5 tetrahedra round one edge and 4 round the
    // other, the sliver among both, `old` holds 1 + 4 + 3 = 8 and `halves` 2 * 7 = 14.
    SliverSplit(MBE3& sliver, const MBE1& a, const MBE1& b, MBE0& node) : old{&sliver} {
        for (const MBE1* edge : {&a, &b})
            for (MBE3* tet : edge->getMBE3List()) {
                if (tet == &sliver)
                    continue;
                old.push_back(tet);
                // Putting the node in the place of one end gives the half at the other end, so the
                // two passes give both halves.
                for (const MBE0* end : edge->getMBE0s())
                    halves.push_back(withCorner(tet->getMBE0s(), *end, node));
            }
    }

    // Measures anew at each call, which lets the interior repair move the node and ask a second
    // time.
    bool improves() const { return allMeasuresExceed(halves, measureToBeat(old)); }

    NearList<MBE3> old;
    TetFill halves;
};

Status splitInteriorSliverEdges(MBE3& sliver, const MBE1& a, const MBE1& b, Topoid volume, const LinkSets& links) {
    const auto closest = closestEdgePoints(a, b);
    if (!closest)
        return Status::Ok;
    TrialNode trial(links);
    // First try: midway between the points where the two edges come closest, so that both are bent
    // equally little.
    TS_TRY(trial.init(std::make_unique<MBPoint>(closest->front().midpoint(closest->back()), volume)));
    const SliverSplit split(sliver, a, b, trial.node());
    if (!split.improves()) {
        // Second try: midway between the two mid-side points. It helps where the closest points
        // lie near an end of an edge, which would make one half very short.
        trial.node().getPoint().setPosition(a.getMidPoint().midpoint(b.getMidPoint()));
        if (!split.improves())
            return trial.discard();
    }
    return trial.commit(split.old, split.halves, volume);
}

/// Gives the trial node the halves of `edge` and of its two triangles on the model's surface.
Status cutSurfaceAt(MBE1& edge, TrialNode& trial) {
    TS_TRY(trial.cutEdge(edge));
    int count = 0;
    // Walks a copy, so the loop does not depend on the edge's own list while its triangles are
    // being cut.
    for (MBE2* face : copyOf(edge.getMBE2List())) {
        if (topoidDimension(face->getTopoid()) != kFaceDimension)
            continue;
        ++count;
        TS_TRY(trial.cutFace(*face, edge.getMBE0s()));
    }
    // A surface edge must border exactly two surface triangles; any other count fails the repair
    // instead of going on with a surface that is cut on one side.
    return count == 2 ? Status::Ok : fail();
}

Status splitBoundarySliverEdges(MBE3& sliver, MBE1& outer, const MBE1& inner, Topoid volume, const LinkSets& links) {
    // The halves of these would lose the crease, or the second model edge, that the edge stands for: the split
    // would bend the boundary off the model where it matters most.
    if (outer.isNearCrease() || outer.isMerged())
        return Status::Ok;
    std::unique_ptr<MBPoint> middle;
    // The position must be final before the trial node takes the point over, because the surface
    // halves and the measures are both worked out from it. Unlike in the interior, no second
    // position is tried.
    TS_TRY(outer.newMidMBPoint(middle));
    middle->setMovable(true);
    if (placesSplitOnGeometry(outer))
        TS_TRY(placeSplitPoint(outer, *middle));

    TrialNode trial(links);
    TS_TRY(trial.init(std::move(middle)));
    TS_TRY(cutSurfaceAt(outer, trial));
    const SliverSplit split(sliver, outer, inner, trial.node());
    return trial.hasValidFaces() && split.improves() ? trial.commit(split.old, split.halves, volume) : trial.discard();
}

// Caps.

/// The tetrahedra at the apex but for the cap, with `node` in the place of the apex.
TetFill starWithoutCap(const MBE3& cap, const MBE0& apex, MBE0& node) {
    // The cap is left out because it would collapse once its apex lies in the plane of its base.
    TetFill star;
    for (const MBE3* tet : apex.getMBE3List())
        if (tet != &cap)
            star.push_back(withCorner(tet->getMBE0s(), apex, node));
    return star;
}

Status repairBoundaryCap(const MBE3& cap, const MBE0& apex, MBE2& base, const Point3& target, const LinkSets& links) {
    auto point = std::make_unique<MBPoint>(target, base.getTopoid());
    // The target was computed from the flat triangle, so it carries no valid parameters on the
    // model face; classifying it there supplies them and pulls the point onto the geometry.
    point->invalidateParameters();
    TS_TRY(point->classifyOn(base.getTopoid(), Move::OntoGeometry));
    TrialNode trial(links);
    TS_TRY(trial.init(std::move(point)));
    TS_TRY(trial.cutFace(base, base.getMBE0s()));

    // Includes the cap, so one tetrahedron fewer comes back than goes: 12 at the apex become 11
    // round the new node.
    const NearList<MBE3> old = apex.getMBE3List();
    const TetFill star = starWithoutCap(cap, apex, trial.node());
    const bool improves = trial.hasValidFaces() && allMeasuresExceed(star, measureToBeat(old));
    return improves ? trial.commit(old, star, cap.getTopoid()) : trial.discard();
}

Status repairInteriorCap(MBE3& cap, MBE0& apex, const MBE2& base, const Point3& target, const LinkSets& links) {
    // Exists because the caller has checked that the base has two tetrahedra.
    MBE3& neighbour = *base.otherMBE3(cap);
    // The thirds of the neighbour would make an edge from the apex to its far corner; where one exists already, they
    // would overlap the tetrahedra round it, which no measure of the thirds alone can tell.
    if (apex.findMBE1To(*neighbour.getOppositeMBE0(base)))
        return Status::Ok;
    const auto thirdsAround = [&](MBE0& node) {
        std::array<TetCorners, 3> thirds;
        for (int i = 0; i < 3; ++i)
            thirds[i] = withCorner(neighbour.getMBE0s(), *base.getMBE0(i), node);
        return thirds;
    };

    MBPoint moved = apex.getPoint();
    moved.forcePosition(target);
    TrialNode trial(links);
    TS_TRY(trial.init(std::make_unique<MBPoint>(moved)));
    // The neighbour is replaced too but does not enter the limit. The worst of fewer elements is
    // never lower, so this can only make the test stricter.
    const double limit = measureToBeat(apex.getMBE3List());
    const bool improves = allMeasuresExceed(starWithoutCap(cap, apex, trial.node()), limit) &&
                          allMeasuresExceed(thirdsAround(trial.node()), limit);
    // The trial node serves for measuring alone and goes in either case; the real change moves the
    // apex itself.
    TS_TRY(trial.discard());
    if (!improves)
        return Status::Ok;
    TS_TRY(apex.moveTo(moved, 0.0));
    // The other tetrahedra at the apex follow its move, so just the cap and its neighbour are
    // exchanged, two for three. The apex must have moved first, as the thirds are built on it.
    return replaceTets(std::array{&cap, &neighbour}, thirdsAround(apex), neighbour.getTopoid(), links);
}

} // namespace

Status repairSliver(MBE3& tet, const LinkSets& links) {
    const FaceAngles shape = tet.classifyByFaceAngles();
    if (shape.kind != FaceAngleClass::Sliver)
        return Status::Ok;
    // For a sliver the two indices name opposite edges; for a cap they name a node and the
    // triangle facing it.
    MBE1& a = *tet.getMBE1(shape.first);
    MBE1& b = *tet.getMBE1(shape.second);
    for (const MBE1* edge : {&a, &b})
        if (topoidDimension(edge->getTopoid()) == kVertexDimension || edge->tetCount() > kMaxTetsAroundEdge)
            return fail();

    if (isInVolume(a.getTopoid()) && isInVolume(b.getTopoid()))
        TS_TRY(splitInteriorSliverEdges(tet, a, b, a.getTopoid(), links));
    else if (isInVolume(a.getTopoid()))
        TS_TRY(splitBoundarySliverEdges(tet, b, a, a.getTopoid(), links));
    else if (isInVolume(b.getTopoid()))
        TS_TRY(splitBoundarySliverEdges(tet, a, b, b.getTopoid(), links));
    return Status::Ok;
}

Status repairCap(MBE3& tet, const LinkSets& links) {
    const FaceAngles shape = tet.classifyByFaceAngles();
    if (shape.kind != FaceAngleClass::Cap)
        return Status::Ok;
    MBE0& apex = *tet.getMBE0(shape.first);
    MBE2& base = *tet.getMBE2(shape.second);
    if (!isInVolume(apex.getPoint().getPrimeTopoid()))
        return Status::Ok;

    Vector3 normal;
    TS_TRY(base.getNormal(0, normal));
    // Projects the apex along the unit normal onto the plane through the centroid. With normal (0,
    // 0, 1), centroid height 0 and apex (1, 2, 0.1) the target is (1, 2, 0). The normal enters
    // twice, so its sign does not matter.
    const Point3 target = apex.getPosition() - normal * (apex.getPosition() - base.getCentroid()).dot(normal);
    if (base.isOnModelFace() && base.tetCount() == 1)
        TS_TRY(repairBoundaryCap(tet, apex, base, target, links));
    else if (!base.isOnModelFace() && base.tetCount() == 2)
        TS_TRY(repairInteriorCap(tet, apex, base, target, links));
    else
        reportError();
    return Status::Ok;
}

Status improveSortedElements(const PointerQueue<MBE3>& tets, const LinkSets& links) {
    for (const std::int32_t id : idsWorstFirst(tets)) {
        TS_TRY(checkCancel());
        // Repairs delete tetrahedra, so the walk keeps ids and not pointers; an id whose element
        // is gone yields null and is passed over.
        MBE3* tet = MBE3::findById(id);
        const FaceAngleClass shape = tet ? tet->hasFaceAnglePair() : FaceAngleClass::Ordinary;
        if (shape == FaceAngleClass::Sliver)
            TS_TRY(repairSliver(*tet, links));
        else if (shape == FaceAngleClass::Cap)
            TS_TRY(repairCap(*tet, links));
    }
    return Status::Ok;
}

} // namespace tessara::mesher
