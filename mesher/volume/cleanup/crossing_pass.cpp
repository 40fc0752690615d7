// Where two faces of the model come close, an edge of one mesh may pass through a triangle of the other. Splitting
// brings both nearer to their surfaces, and so apart.
//
// Where two faces graze, as a bore does that is tangent to a wall, the surfaces themselves meet along a line or at a
// point. A node placed there lies on the other face's triangles however finely they are split; it is moved instead, a
// little way along its own curve or surface, where the surfaces part again.

#include "mesher/attributes/run_state.h"
#include "mesher/foundation/metric_sort.h"
#include "mesher/foundation/numeric.h"
#include "mesher/surface/face_crossing.h"
#include "mesher/surface/triangle_distance.h"
#include "mesher/volume/cleanup/paflo_driver.h"

#include <optional>

namespace tessara::mesher {

namespace {

constexpr double kCrossTolerance = 0.2;
constexpr double kSearchMargin = 0.025;
/// Crossings that are left after so many rounds are the fill's to refuse.
constexpr int kMaxRounds = 11;
/// The pass gives up when so many rounds in a row, the first among them, have each found more than the one before.
/// Near a cusp the count may rise and fall as the splits move the near misses about; that alone is no runaway.
constexpr int kMaxGrowingRounds = 3;
/// A touching node is tried at one and two of so many shares of the way towards each neighbour on its own curve or
/// surface.
constexpr int kLiftShares = 5;
/// The least share of its worst triangle's quality that a moved node has to keep.
constexpr double kLiftQualityShare = 0.5;
/// A node on a model curve that is only near another face is moved where that widens its gap so many times over, as
/// it does where the surfaces part at a tangency. Sliding it re-cuts the boundaries of both faces that meet at the
/// curve by up to two fifths of a segment; where the near face runs alongside, as the other wall of a sheet thinner
/// than the elements does, the gap stays much as it was, and the move would only spoil those faces' meshes.
constexpr double kPartingGrowth = 2.0;
/// A node nearer another face's triangle than this share of its shortest edge is as good as on it: the elements
/// between them could only be slivers.
constexpr double kNearShare = 0.03;

/// Whether a crossing at `t` lies at the end `a` (t = 1) or `b` (t = 0) of its segment.
bool isAtEndA(double t) {
    return t >= kWindowWithoutEnds.max;
}
bool isAtEndB(double t) {
    return t <= kWindowWithoutEnds.min;
}

double worstQuality(const MBE0& node) {
    double worst = HUGE_VAL;
    for (const MBE2* face : node.getMBE2List())
        worst = std::min(worst, face->getQuality());
    return worst;
}

/// The nodes that an edge of the same model curve or surface joins to `node`, by ascending id.
std::vector<MBE0*> neighboursOnOwnEntity(const MBE0& node, Topoid own) {
    std::vector<MBE0*> neighbours;
    for (MBE1* edge : node.getMBE1List())
        if (edge->getTopoid() == own)
            neighbours.push_back(edge->otherEnd(node));
    std::ranges::sort(neighbours, {}, [](const MBE0* other) { return other->getId(); });
    return neighbours;
}

void noteFailedFaces(const PointerList<MBE2>& triangles) {
    TopoidSet faces;
    for (const MBE2* triangle : triangles)
        addTopoid(faces, triangle->getTopoid());
    for (const Topoid face : faces) {
        noteFailedEntity(face);
        highlightEntity(face, true);
    }
}

std::vector<MBE1*> uncheckedEdges() {
    std::vector<MBE1*> edges;
    for (MBE1* edge : MBE1::getRegistry())
        if (!edge->hasCheckedMark() && edge->faceCount() > 0)
            edges.push_back(edge);
    return edges;
}

} // namespace

Status PafloDriver::firstPass() {
    IdSet crossingEdges, touchingNodes;
    PointerList<MBE2> crossedFaces;
    int previousCount = 0, growingRounds = 0;
    bool sweptForNearNodes = false;
    for (int round = 0; round < kMaxRounds; ++round) {
        announceProgress(0, stage::kResolveCrossings);
        TS_TRY(findCrossings(crossingEdges, crossedFaces, touchingNodes));
        bool lifted = false;
        if (crossedFaces.empty()) {
            // Once the surface crosses nothing, the nodes that all but touch another face are moved too, and the
            // crossings sought again about them.
            if (sweptForNearNodes)
                break;
            sweptForNearNodes = true;
            TS_TRY(findNearNodes(touchingNodes));
            TS_TRY(liftTouchingNodes(touchingNodes, Contact::Near, lifted));
            if (!lifted)
                break;
            continue;
        }
        TS_TRY(liftTouchingNodes(touchingNodes, Contact::OnTriangle, lifted));
        if (lifted)
            continue;
        growingRounds = crossedFaces.size() > previousCount ? growingRounds + 1 : 0;
        if (growingRounds == kMaxGrowingRounds) {
            noteFailedFaces(crossedFaces);
            return fail();
        }
        previousCount = crossedFaces.size();
        TS_TRY(splitCrossedFaces(crossingEdges, crossedFaces));
        announceProgress(100, stage::kResolveCrossings);
    }
    return Status::Ok;
}

Status PafloDriver::findCrossings(IdSet& crossingEdges, PointerList<MBE2>& crossedFaces, IdSet& touchingNodes) {
    crossedFaces.reset();
    touchingNodes.clear();
    const std::vector<MBE1*> edges = uncheckedEdges();
    for (std::size_t i = 0; i < edges.size(); ++i) {
        TS_TRY(reportProgress(static_cast<int>(100 * i / edges.size()), stage::kResolveCrossings));
        MBE1& edge = *edges[i];
        bool crosses = false;
        TS_TRY(testEdge(edge, crosses, crossedFaces, touchingNodes));
        edge.setCheckedMark(!crosses);
        if (crosses) {
            crossingEdges.insert(edge.getId());
            crossedFaces.appendAll(edge.getMBE2List());
        }
    }
    crossedFaces.sortUnique();
    return Status::Ok;
}

Status PafloDriver::findCandidates(const MBE1& edge) {
    const MBE0 &end0 = *edge.getMBE0(0), &end1 = *edge.getMBE0(1);
    return faceBins_.itemsInBoxF(edge.getBox(), candidates_, [&](const MBE2* face) {
        return face->getBox().overlaps(edge.getBox()) && !face->hasMBE0(end0) && !face->hasMBE0(end1);
    });
}

Status PafloDriver::testEdge(const MBE1& edge, bool& crosses, PointerList<MBE2>& crossedFaces, IdSet& touchingNodes) {
    // The segment runs from `b` to `a`; either may be a node of the edge, or none.
    const auto testSegment = [&](const CrossingSkip& skip, const Point3& a, const Point3& b, const MBE0* nodeA,
                                 const MBE0* nodeB) {
        FaceCrossing crossing;
        TS_TRY(findCrossedFaceTolerant(skip, a, b, candidates_, kCrossTolerance, crossing));
        crosses = crosses || crossing.crossed;
        if (!crossing.face)
            return Status::Ok;
        crossedFaces.append(crossing.face);
        if (const MBE0* touching = isAtEndA(crossing.t) ? nodeA : isAtEndB(crossing.t) ? nodeB : nullptr)
            touchingNodes.insert(touching->getId());
        return Status::Ok;
    };

    TS_TRY(findCandidates(edge));
    const MBE0 &end0 = *edge.getMBE0(0), &end1 = *edge.getMBE0(1);
    if (edge.isStraight())
        return testSegment({.edge = &edge}, end0.getPosition(), end1.getPosition(), &end0, &end1);
    for (const MBE0* end : edge.getMBE0s())
        TS_TRY(testSegment({.node1 = end}, end->getPosition(), edge.getMidPoint(), end, nullptr));
    return Status::Ok;
}

Status PafloDriver::isClear(const MBE0& node, bool& clear) {
    clear = true;
    Box around = node.getEdgeLengthRange().box;
    around.inflateRelative(kSearchMargin);
    PointerList<MBE2> nearby;
    TS_TRY(findFacesIn(around, nearby));
    IdSet tested;
    PointerList<MBE2> crossed;
    IdSet touching;
    for (const MBE2* face : nearby)
        for (const MBE1* edge : face->getMBE1s()) {
            if (!tested.insert(edge->getId()).second)
                continue;
            bool crosses = false;
            TS_TRY(testEdge(*edge, crosses, crossed, touching));
            if (crosses) {
                clear = false;
                return Status::Ok;
            }
        }
    return Status::Ok;
}

Status PafloDriver::measureGap(const MBE0& node, double reach, double& gap) {
    gap = reach;
    const Point3& at = node.getPosition();
    Box box = Box::fromPoints({at, at});
    box.inflate(reach);
    const TopoidSet own = node.getPoint().collectTopoids();
    TS_TRY(faceBins_.itemsInBoxF(box, candidates_, [&](const MBE2* face) {
        return face->getBox().overlaps(box) && !face->hasMBE0(node) &&
               std::ranges::find(own, face->getTopoid()) == own.end();
    }));
    for (const MBE2* face : candidates_) {
        const std::array<Point3, 3> corners = face->getCornerPositions();
        if ((corners[1] - corners[0]).cross(corners[2] - corners[0]).squaredLength() == 0.0)
            continue;
        std::array<double, 1> squared{};
        TS_TRY(pointsTriangleDistance2(std::array{at}, corners, squared));
        gap = std::min(gap, std::sqrt(squared[0]));
    }
    return Status::Ok;
}

double PafloDriver::nearReach(const MBE0& node) {
    return kNearShare * node.getEdgeLengthRange().minLength;
}

Status PafloDriver::findNearNodes(IdSet& nearNodes) {
    nearNodes.clear();
    IdSet seen;
    for (MBE2* face : faceQueue_)
        for (MBE0* node : face->getMBE0s()) {
            // A node that a pass before left alone was measured then.
            if (!seen.insert(node->getId()).second || node->isProcessed() || liftedNodes_.contains(node->getId()) ||
                node->getPoint().isOnVertex())
                continue;
            const double reach = nearReach(*node);
            double gap = 0.0;
            TS_TRY(measureGap(*node, reach, gap));
            if (gap < reach)
                nearNodes.insert(node->getId());
        }
    return Status::Ok;
}

Status PafloDriver::liftNode(MBE0& node, Contact contact, bool& moved) {
    moved = false;
    const MBPoint& point = node.getPoint();
    const Topoid own = point.getPrimeTopoid();
    if (point.isOnVertex() || !point.isMovable() || topoidDimension(own) == kVertexDimension)
        return Status::Ok;
    const MBPoint original = point;
    const double qualityToKeep = kLiftQualityShare * worstQuality(node);
    const double growth = contact == Contact::Near && topoidDimension(own) == kEdgeDimension ? kPartingGrowth : 1.0;
    // The gaps are measured within a reach of the node as it stands, so that moves compare alike.
    const double reach = growth * nearReach(node);
    double startGap = 0.0;
    TS_TRY(measureGap(node, reach, startGap));
    double bestGap = growth * startGap;
    std::optional<MBPoint> best;
    for (MBE0* neighbour : neighboursOnOwnEntity(node, own))
        for (const int neighbourShares : {1, 2}) {
            // Of the shares, so many of the neighbour and the rest of the node, put back on the node's own geometry.
            PointerList<MBE0> weighted;
            for (int share = 0; share < kLiftShares; ++share)
                weighted.append(share < neighbourShares ? neighbour : &node);
            MBPoint trial = original;
            TS_TRY(node.computeAveragedPoint(trial, weighted));
            TS_TRY(node.moveTo(trial, 0.0));
            bool clear = false;
            double gap = 0.0;
            TS_TRY(isClear(node, clear));
            TS_TRY(measureGap(node, reach, gap));
            if (clear && gap > bestGap && worstQuality(node) >= qualityToKeep) {
                bestGap = gap;
                best = node.getPoint();
            }
            TS_TRY(node.moveTo(original, 0.0));
        }
    if (!best)
        return Status::Ok;
    TS_TRY(node.moveTo(*best, 0.0));
    moved = true;

    // Its triangles lie elsewhere now, so the edges about them have to be tested again.
    Box around = node.getEdgeLengthRange().box;
    around.inflateRelative(kSearchMargin);
    TS_TRY(findFacesIn(around, nearFaces_));
    for (const MBE2* near : nearFaces_)
        for (MBE1* edge : near->getMBE1s())
            edge->setCheckedMark(false);
    return Status::Ok;
}

Status PafloDriver::liftTouchingNodes(const IdSet& touchingNodes, Contact contact, bool& movedAny) {
    movedAny = false;
    for (const std::int32_t id : touchingNodes) {
        MBE0* node = MBE0::findById(id);
        if (!node || !liftedNodes_.insert(id).second)
            continue;
        bool moved = false;
        TS_TRY(liftNode(*node, contact, moved));
        if (moved)
            changed_ = true;
        movedAny = movedAny || moved;
    }
    return Status::Ok;
}

Status PafloDriver::splitCrossedFaces(const IdSet& crossingEdges, PointerList<MBE2>& crossedFaces) {
    MBE2::setMetricMode(MetricMode::WeightedArea);
    sortPointerListOnMetric(crossedFaces);
    crossedFaces.reverse();
    std::vector<std::int32_t> largestFirst;
    for (const MBE2* face : crossedFaces)
        largestFirst.push_back(face->getId());

    const auto isCrossing = [&](const MBE1* edge) { return crossingEdges.contains(edge->getId()); };
    bool splitAny = false;
    for (const std::int32_t id : largestFirst) {
        MBE2* face = MBE2::findById(id);
        if (!face)
            continue;
        bool wanted = std::ranges::any_of(face->getMBE1s(), isCrossing);
        if (!wanted)
            TS_TRY(canSplit(*face, wanted));
        if (!wanted)
            continue;

        // The pieces lie elsewhere than the whole did, so the edges nearby have to be tested again.
        Box reach = face->getBox();
        reach.inflateRelative(kSearchMargin);
        TS_TRY(findFacesIn(reach, nearFaces_));
        for (const MBE2* near : nearFaces_)
            for (MBE1* edge : near->getMBE1s())
                edge->setCheckedMark(false);
        TS_TRY(splitFace(*face));
        splitAny = true;
    }
    if (!splitAny) {
        noteFailedFaces(crossedFaces);
        return fail();
    }
    return Status::Ok;
}

} // namespace tessara::mesher
