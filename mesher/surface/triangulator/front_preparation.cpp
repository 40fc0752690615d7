#include "mesher/surface/triangulator/front_preparation.h"

#include "mesher/entities/gather.h"
#include "mesher/foundation/gen_stack.h"
#include "mesher/foundation/keyed_array.h"
#include "mesher/foundation/numeric.h"
#include "mesher/foundation/scoped_value.h"
#include "mesher/surface/triangulator/clearance.h"
#include "mesher/surface/triangulator/closing_clearance.h"

namespace tessara::mesher::triangulator {

namespace {

constexpr double kVerySharpCosine = 0.9848; // 10 degrees
/// Squared distance, over the squared size of the face, within which a node lies on a singular point.
constexpr double kSingularTolerance = 1e-8;
/// An edge of a join is split when it is longer than this times the size wanted at its ends.
constexpr double kLongestJoin = 1.5;

Status markSingular(const FaceSurface& face, MBE0& node) {
    GeomPoint* record = nullptr;
    TS_TRY(face.classify(node.getPoint(), record));
    record->setVertexOrSingular(true);
    return Status::Ok;
}

Status refineToLocalSize(Front& front, MBE1& join) {
    PtrStack<MBE1> pending;
    pending.push(&join);
    while (MBE1* edge = pending.pop()) {
        const auto [start, end] = edge->getEndPositions();
        if (edge->getLength() <= kLongestJoin * (front.sizeAt(start) + front.sizeAt(end)) / 2.0)
            continue;
        SplitHalves halves;
        TS_TRY(front.split(*edge, halves));
        pending.push(halves.first);
        pending.push(halves.second);
    }
    return Status::Ok;
}

KeyedArray<MBE0*> frontNodesByDistance(const Front& front, const Point3& point) {
    KeyedArray<MBE0*> nodes;
    for (MBE0* node : gatherMBE0sOfMBE1List(front.edges()))
        nodes.append(node->getPosition().squaredDistance(point), node);
    nodes.sort();
    return nodes;
}

/// A hard node that is not joined yet has no edge for the clearance test to find.
bool runsOverHardNode(const Corner& from, const Corner& to, const PointerList<MBE0>& hardNodes, double clearance) {
    return std::ranges::any_of(hardNodes, [&](const MBE0* node) {
        return node != from.node && node != to.node &&
               squaredDistPointSegment(node->getPosition(), from.position, to.position) < square(clearance);
    });
}

/// Joins the node to the nearest node of the front that it can see.
Status joinToFront(Front& front, MBE0& hardNode, const PointerList<MBE0>& hardNodes) {
    const FaceSurface& face = front.face();
    Corner from;
    TS_TRY(markSingular(face, hardNode));
    TS_TRY(face.apexAt(hardNode, from));
    Surroundings wholeFront;
    wholeFront.nearEdges = front.edges().toList();

    for (const auto& [distance2, node] : frontNodesByDistance(front, from.position)) {
        Corner to;
        TS_TRY(face.apexAt(*node, to));
        const auto side = sideMidPoint(face, from, to);
        if (!side || side->edge)
            continue;
        EdgeFrame scale;
        scale.edgeLength = std::sqrt(distance2);
        wholeFront.clearance = kTouchingDistance * scale.edgeLength;
        if (!Clearance(face, scale, wholeFront).isSideClear(from, side->mid, to) ||
            runsOverHardNode(from, to, hardNodes, wholeFront.clearance))
            continue;

        MBE1* join = MBE1::initOnSurface(face.faceId, face.planeSurface, hardNode, *node, side->mid.uv,
                                         side->mid.position, front.links().edges);
        if (!join)
            return fail();
        openBothSides(*join);
        TS_TRY(refineToLocalSize(front, *join));
        return Status::Ok;
    }
    return fail();
}

bool isMeshedIn(const FaceSurface& face, const MBE0& node) {
    return std::ranges::any_of(node.getMBE1List(), &MBE1::isOnFront) ||
           std::ranges::any_of(node.getMBE2List(), [&](MBE2* other) { return other->getTopoid() == face.faceId; });
}

} // namespace

Status markSingularNodes(const Front& front) {
    const FaceSurface& face = front.face();
    SmallVector<Point3, kMaxSingularPoints> degeneratePoints;
    degeneratePoints.resize(static_cast<std::size_t>(face.surface.numSingularPoints()));
    TS_TRY(face.surface.getSingularPoints(degeneratePoints));

    const double tolerance = kSingularTolerance * face.attribute.box().squaredDiagonal();
    for (MBE0* node : gatherMBE0sOfMBE1List(front.edges())) {
        const auto isHere = [&](const Point3& point) { return node->getPosition().squaredDistance(point) < tolerance; };
        if (topoidDimension(node->getPoint().getPrimeTopoid()) == kVertexDimension &&
            std::ranges::any_of(degeneratePoints, isHere))
            TS_TRY(markSingular(face, *node));
    }
    return Status::Ok;
}

Status connectHardNodes(FaceSurface& face, Front& front, const PointerList<MBE0>& hardNodes) {
    // A join may have to go a long way round the surface; its refinement brings it back within the limits.
    const ScopedValue anyNormal(face.cosMin, -1.0);
    const ScopedValue anyBulge(face.maxMidPointOffset, HUGE_VAL);
    for (MBE0* node : hardNodes) {
        if (isMeshedIn(face, *node))
            continue;
        TS_TRY(joinToFront(front, *node, hardNodes));
        // Neither a recovery nor the improvement of the face may cut the node loose again.
        for (MBE1* edge : node->getMBE1List())
            edge->setOnModelEdge(true);
    }
    return Status::Ok;
}

Status orientFront(const Front& front) {
    PointerList<MBE1> edges = front.edges().toList();
    edges.sort();
    for (MBE1* edge : edges) {
        EdgeFrame frame;
        TS_TRY(setUpEnds(front.face(), *edge, frame));
        if (findSharpCornerEdge(frame, End::A, kVerySharpCosine) ||
            findSharpCornerEdge(frame, End::B, kVerySharpCosine))
            TS_TRY(edge->notify(MBEEvent::MoveToFront));
    }
    return Status::Ok;
}

} // namespace tessara::mesher::triangulator
