#include "mesher/surface/triangulator/clearance.h"

#include "mesher/foundation/numeric.h"
#include "mesher/surface/face_crossing.h"
#include "mesher/surface/triangulator/closing_clearance.h"

namespace tessara::mesher::triangulator {

namespace {

/// The part of the way from a side's middle to the front edge that has to be free of triangles.
constexpr double kSightLength = 0.9;

/// The mid-side point of an edge that counts as curved, else null.
MBPoint* bendOf(const MBE1& edge) {
    return edge.isStraight() ? nullptr : edge.getOwnedMidPoint();
}

/// Whether [a, b] and [c, d] cross, seen along `normal`. Segments that only touch, or lie on one line, do not.
bool crossSeenAlong(const Vector3& normal, const Point3& a, const Point3& b, const Point3& c, const Point3& d) {
    const auto turn = [&](const Point3& from, const Point3& to, const Point3& p) {
        const double sense = (to - from).cross(p - from).dot(normal);
        return (sense > 0.0) - (sense < 0.0);
    };
    return turn(a, b, c) * turn(a, b, d) < 0 && turn(c, d, a) * turn(c, d, b) < 0;
}

} // namespace

bool Clearance::isTooClose(const Probe& probe, MBPoint& from, MBPoint& to) const {
    const double tolerance = frame_.degeneracyTolerance();
    const SegmentApproach approach =
        closestPointsSegmentSegment(probe.chord.segment(), {from.position(), to.position()}, tolerance);
    const bool excused = (approach.first.code == EndCode::Start && probe.mayTouchStart) ||
                         (approach.first.code == EndCode::End && probe.mayTouchEnd);
    if (approach.squaredDistance < probe.threshold2 && !excused)
        return true;
    if (!probe.refine || !approach.inside || approach.parallel)
        return false;

    Chord edge;
    if (face_.spotOf(from, edge.start) != Status::Ok || face_.spotOf(to, edge.end) != Status::Ok)
        return true;
    const auto refined =
        CurvedDistance(face_, probe.threshold2, tolerance).refineSideDistance(probe.chord, edge, approach);
    return !refined || (*refined < probe.threshold2 && !excused);
}

// A triangle too flat to be measured counts as being in the way.
bool Clearance::crossesTriangle(const MBE0* skipped, const Point3& from, const Point3& to) const {
    FaceCrossing found;
    return findCrossedFaceStrict(skipped, from, to, near_.nearFaces, near_.crossTolerance, found) != Status::Ok ||
           found.crossed;
}

bool Clearance::isApexHidden(const Corner& apex) const {
    // The segment ends on the triangle behind the front edge, which counts as a crossing where the surface is flat.
    const CrossingSkip skip{.node1 = apex.node, .edge = frame_.frontEdge};
    FaceCrossing found;
    return findCrossedFace(skip, apex.position, frame_.mid.position, near_.nearFaces, near_.crossTolerance,
                           apex.node ? kWindowWithEnds : kWindowWithoutEnds, found) != Status::Ok ||
           found.crossed;
}

// New sides.

bool Clearance::sideCrossesFront(const Probe& probe, const Box& box, const MBE0* startNode, const MBE0* endNode) const {
    const auto isOwn = [&](const MBE0* node) { return node == startNode || node == endNode; };
    return std::ranges::any_of(near_.nearEdges, [&](const MBE1* edge) {
        if (edge == frame_.frontEdge || !edge->getBox().overlaps(box))
            return false;
        if (frame_.isNeighbour(*edge))
            return crossesNeighbour(probe, *edge);
        const auto [end0, end1] = edge->getMBE0s();
        if (MBPoint* bend = bendOf(*edge))
            return (!isOwn(end0) && isTooClose(probe, end0->getPoint(), *bend)) ||
                   (!isOwn(end1) && isTooClose(probe, *bend, end1->getPoint()));
        return !isOwn(end0) && !isOwn(end1) && isTooClose(probe, end0->getPoint(), end1->getPoint());
    });
}

// A neighbour shares a corner with the triangle and may come as close as it likes, but a curved one can still bend
// across a side, and the triangle would then lie over it. The crossing is seen along the normal at the front edge, and
// counts only within the side's clearance, where that view is true to the surface.
bool Clearance::crossesNeighbour(const Probe& probe, const MBE1& edge) const {
    if (!bendOf(edge))
        return false;
    const auto [p, q] = edge.getEndPositions();
    const Point3 bend = edge.getMidPoint();
    const Segment side = probe.chord.segment();
    const auto crosses = [&](const Point3& from, const Point3& to) {
        return crossSeenAlong(frame_.faceNormal, side.start, side.end, from, to) &&
               squaredDistSegmentSegment(side, {from, to}, frame_.degeneracyTolerance()) < probe.threshold2;
    };
    return crosses(p, bend) || crosses(bend, q);
}

bool Clearance::isSideClear(const Corner& apex, const Spot& mid, const Corner& end) const {
    const bool atNode = apex.node != nullptr;
    const double bulge2 = face_.planarMode ? 0.0 : mid.position.squaredDistance(apex.position.midpoint(end.position));
    const double threshold2 = std::max(bulge2, near_.clearance2());
    Box box = Box::fromPoints({apex.position, mid.position, end.position});
    box.inflate(std::sqrt(threshold2));

    // In a plane the chords are the lines themselves.
    if (face_.planarMode)
        return !sideCrossesFront({{apex, end}, threshold2, false, atNode, true}, box, apex.node, end.node);

    const bool refine = face_.isInterior(mid.uv);
    return !sideCrossesFront({{apex, mid}, threshold2, refine, atNode, false}, box, apex.node, nullptr) &&
           !sideCrossesFront({{mid, end}, threshold2, refine, false, true}, box, nullptr, end.node) &&
           !crossesTriangle(apex.node, apex.position, mid.position) &&
           !crossesTriangle(end.node, end.position, mid.position);
}

// The triangle as a whole.

Status Clearance::checkCentroid(const Proposal& triangle, bool& passed) const {
    passed = false;
    const Spot& front = frame_.mid;
    const Spot& left = triangle.sideA.mid;
    const Spot& right = triangle.sideB.mid;
    const Uv uv = asStored({(front.uv.u + right.uv.u + left.uv.u) / 3.0, (front.uv.v + right.uv.v + left.uv.v) / 3.0});
    const auto centre = face_.onSurface({front.position.centroid3(right.position, left.position), uv,
                                         front.parametric && face_.canInterpolate(left, right)});
    if (!centre)
        return fail();
    const Point3 flatCentre = frame_.a.position.centroid3(frame_.b.position, triangle.apex.position);
    const double reach = std::sqrt(face_.nearDistance2) + meanStandOff(triangle.apex);
    if (flatCentre.squaredDistance(centre->point) > reach * reach)
        return Status::Ok;

    const auto surfaceNormal = face_.normalAt(centre->uv);
    Vector3 normal = (front.position - left.position).cross(right.position - left.position);
    if (!surfaceNormal || !normal.normalize())
        return fail();
    passed = normal.dot(*surfaceNormal) >= face_.cosMin;
    return Status::Ok;
}

// Off a changed boundary the flat triangle stands as far from the surface as its corners do on average, wherever the
// surface is flat; the chordal tolerance then bounds only what the surface's own curvature adds. Where a corner
// cannot be projected, the chordal tolerance alone holds, as on a face whose boundary lies on it.
double Clearance::meanStandOff(const Corner& apex) const {
    if (!face_.relaxedAngles)
        return 0.0;
    double total = 0.0;
    for (const Corner* corner : {&frame_.a, &frame_.b, &apex}) {
        if (corner->parametric)
            continue;
        const auto under = face_.onSurface(*corner);
        if (!under)
            return 0.0;
        total += under->point.distance(corner->position);
    }
    return total / 3.0;
}

// Parameters on the rim of the range may belong to either side of a seam, and cannot be interpolated.
bool Clearance::allowsRefinement(const MBE1* edge, const Spot& mid) const {
    if (face_.planarMode)
        return false;
    if (!edge)
        return face_.isInterior(mid.uv);
    const MBPoint* bend = edge->getMidMBPoint();
    const GeomPoint* record = bend ? bend->findGeomPoint(face_.faceId) : nullptr;
    return !record || record->hasInteriorParameters();
}

bool Clearance::segmentClearOfFront(Probe probe, const std::array<const MBE1*, 2>& ownEdges,
                                    const MBE0* ownNode) const {
    const Box box = Box::fromPoints({probe.chord.start.position, probe.chord.end.position});
    Probe strict = probe;
    strict.mayTouchEnd = false;
    return std::ranges::none_of(near_.nearEdges, [&](const MBE1* edge) {
        if (edge == ownEdges[0] || edge == ownEdges[1] || (ownNode && edge->hasEnd(*ownNode)) ||
            !edge->getBox().overlaps(box))
            return false;
        const auto [end0, end1] = edge->getMBE0s();
        if (MBPoint* bend = bendOf(*edge))
            return isTooClose(probe, end0->getPoint(), *bend) || isTooClose(strict, *bend, end1->getPoint());
        return isTooClose(probe, end0->getPoint(), end1->getPoint());
    });
}

bool Clearance::checkMidSegment(const Proposal& triangle) const {
    const auto& [apex, left, right] = triangle;
    // The front edge is among the obstacles, and must not condemn a flat triangle.
    double threshold2 = near_.clearance2();
    for (const Spot* mid : {&left.mid, &right.mid})
        for (const Corner* end : {&frame_.a, &frame_.b})
            threshold2 =
                std::min(threshold2, 0.5 * squaredDistPointSegment(mid->position, end->position, frame_.mid.position));
    const bool refine = allowsRefinement(left.edge, left.mid) && allowsRefinement(right.edge, right.mid);
    return segmentClearOfFront({{left.mid, right.mid}, threshold2, refine}, {left.edge, right.edge}, nullptr);
}

bool Clearance::checkApexSegment(const Proposal& triangle) const {
    const Corner& apex = triangle.apex;
    const bool refine = (apex.node || face_.isInterior(apex.uv)) && allowsRefinement(frame_.frontEdge, frame_.mid);
    return segmentClearOfFront({{apex, frame_.mid}, near_.clearance2(), refine, false, true},
                               {nullptr, frame_.frontEdge}, apex.node);
}

bool Clearance::isVisibleFromFrontEdge(const Proposal& triangle) const {
    const Corner& apex = triangle.apex;
    const Point3& target = frame_.mid.position;
    const auto isHidden = [&](const SideRecord& side) {
        const Point3& from = side.mid.position;
        return crossesTriangle(apex.node, from, from + (target - from) * kSightLength);
    };
    return !isApexHidden(apex) && !isHidden(triangle.sideA) && !isHidden(triangle.sideB);
}

Status Clearance::checkWholeTriangle(const Proposal& triangle, bool& accepted) const {
    TS_TRY(checkCentroid(triangle, accepted));
    accepted = accepted && checkMidSegment(triangle) && checkApexSegment(triangle) &&
               ((face_.planeSurface && !frame_.lateTrial) || isVisibleFromFrontEdge(triangle));
    return Status::Ok;
}

Status Clearance::checkExistingNode(const Proposal& triangle, bool& accepted) const {
    const auto& [apex, left, right] = triangle;
    accepted = existingSidesAreOpen(frame_, triangle) && (left.edge || isSideClear(apex, left.mid, frame_.a)) &&
               (right.edge || isSideClear(apex, right.mid, frame_.b));
    if (!accepted)
        return Status::Ok;

    // Three front edges that bound a hole leave no choice, unless there is an island in it.
    const auto isNeighbour = [&](const SideRecord& side) { return side.edge && frame_.isNeighbour(*side.edge); };
    if (frame_.closesAt(*apex.node) && isNeighbour(left) && isNeighbour(right))
        accepted = closingTriangleClear(frame_, triangle, near_, kTouchingDistance * frame_.edgeLength);
    else
        TS_TRY(checkWholeTriangle(triangle, accepted));
    return Status::Ok;
}

Status Clearance::checkNewNode(const Proposal& triangle, bool& accepted) const {
    accepted = isSideClear(triangle.apex, triangle.sideA.mid, frame_.a) &&
               isSideClear(triangle.apex, triangle.sideB.mid, frame_.b);
    if (accepted)
        TS_TRY(checkWholeTriangle(triangle, accepted));
    return Status::Ok;
}

// In a plane, an edge that enters the triangle either ends in it or crosses its median.
bool Clearance::apexClear(const Proposal& triangle) const {
    const auto& [apex, left, right] = triangle;
    if (!existingSidesAreOpen(frame_, triangle) || !closingTriangleClear(frame_, triangle, near_, near_.clearance))
        return false;

    const Segment median(frame_.mid.position, apex.position);
    Box box = Box::fromPoints({median.start, median.end});
    box.inflate(near_.clearance);
    const auto isClose = [&](const Point3& from, const Point3& to) {
        return squaredDistSegmentSegment(median, {from, to}, frame_.degeneracyTolerance()) < near_.clearance2();
    };
    const auto reach = [&](const Point3& p, const Point3& q) { return std::max(frame_.ahead(p), frame_.ahead(q)); };
    return std::ranges::none_of(near_.nearEdges, [&, node = apex.node](const MBE1* edge) {
        if (edge == frame_.frontEdge || (node && edge->hasEnd(*node)) || !edge->getBox().overlaps(box))
            return false;
        const auto [p, q] = edge->getEndPositions();
        if (edge->isStraight())
            return reach(p, q) > 0.0 && isClose(p, q);
        const Point3 bend = edge->getMidPoint();
        return (reach(p, bend) >= 0.0 && isClose(p, bend)) || (reach(bend, q) >= 0.0 && isClose(bend, q));
    });
}

} // namespace tessara::mesher::triangulator
