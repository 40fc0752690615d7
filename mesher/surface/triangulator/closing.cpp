/*
 * Tries to finish a front edge with a triangle whose other two sides are front edges already
 * meeting its ends, before any costlier trial. The fans of front edges at both ends are gathered
 * first. A node they share ahead of the edge goes through orientation, quality and clearance
 * tests, and only then is the triangle made. Results leave by two ways: the outcome tells what was
 * done, while the frame keeps the neighbours and flags, which are reset on entry.
 */
#include "mesher/surface/triangulator/closing.h"

#include "mesher/surface/triangulator/candidates.h"
#include "mesher/surface/triangulator/closing_clearance.h"
#include "mesher/surface/triangulator/sharp_corner.h"

namespace tessara::mesher::triangulator {

namespace {

constexpr double kSharpCornerCosine = 0.9659; // 15 degrees
constexpr int kMaxRelaxations = 3;

using EdgeFan = SmallVector<MBE1*, 8>;

EdgeFan otherFrontEdgesAt(const EdgeFrame& frame, const MBE0& end) {
    EdgeFan fan;
    for (MBE1* edge : end.getMBE1List())
        if (edge != frame.frontEdge && edge->isOnFront())
            fan.push_back(edge);
    return fan;
}

// Only a lone front edge counts as the neighbour; with none or several the entry stays empty.
// Shorter is divided by longer, so lengths 1 and 4 give 0.25 whichever edge is the longer.
void noteNeighbour(EdgeFrame& frame, const MBE0& end, const EdgeFan& fan, Neighbour& neighbour) {
    if (fan.size() != 1)
        return;
    const MBE1& edge = *fan.front();
    neighbour = {edge.getId(), edge.otherEnd(end)->getId()};
    const double length = edge.getLength();
    if (std::min(length, frame.edgeLength) / std::max(length, frame.edgeLength) <
        getMesherParameter(Parameter::NeighbourLengthRatio))
        frame.neighbourFlag = true;
}

/// The first node ahead of the edge that front edges join to both its ends, or null.
MBE0* findClosingNode(const EdgeFrame& frame, const EdgeFan& atA, const EdgeFan& atB) {
    for (const MBE1* right : atB) {
        MBE0* node = right->otherEnd(*frame.b.node);
        if (node != frame.a.node && frame.ahead(node->getPosition()) > 0.0 &&
            std::ranges::any_of(atA, [&](const MBE1* left) { return left->hasEnd(*node); }))
            return node;
    }
    return nullptr;
}

/// Curved sides that meet at a sharp corner fold the triangle over. Those at the corner are straightened first.
Status relaxSides(EdgeFrame& frame, const SharpCorners& corners, CandidateRecord& triangle) {
    // The first pass relaxes only sides at a sharp corner, later ones both. Passes end once the
    // quality reaches the minimum, after three, or after the first if neither the front edge nor a
    // relaxed side was curved. Quality is computed again only after the mid-point has followed the
    // sides.
    const double leastQuality = getMesherParameter(Parameter::MinTriangleQuality);
    bool anyCurved = !frame.frontEdge->isStraight();
    for (int pass = 0; pass < kMaxRelaxations && triangle.quality < leastQuality && (pass == 0 || anyCurved); ++pass) {
        for (const auto& [side, atCorner] : {std::pair(&triangle.sideA, corners.atA), {&triangle.sideB, corners.atB}}) {
            if (!atCorner && pass == 0)
                continue;
            anyCurved = anyCurved || !side->edge->isStraight();
            TS_TRY(side->relaxEdge());
        }
        TS_TRY(frame.relaxMidPoint());
        triangle.quality = quadQuality(frame, triangle);
    }
    return Status::Ok;
}

Status closeHole(Front& front, EdgeFrame& frame, MBE0& node, const SharpCorners& corners, Closing& outcome) {
    const FaceSurface& face = front.face();
    MBE1* left = frame.a.node->findMBE1To(node);
    MBE1* right = frame.b.node->findMBE1To(node);
    if (!left || !right)
        return Status::Ok;
    // Set before the tests, so it stays true when the triangle is refused below; only an existing
    // face on the same nodes clears it.
    frame.closingFound = true;
    frame.left = {left->getId(), node.getId()};
    frame.right = {right->getId(), node.getId()};
    // The loop runs a, b, node, a, so the right edge is asked from b and the left one from the
    // node.
    if (!isOpenFrom(*left, node) || !isOpenFrom(*right, *frame.b.node))
        return Status::Ok;

    MBE2* existing = nullptr;
    TS_TRY(findMBE2ByMBE0s(*frame.a.node, *frame.b.node, node, existing));
    if (existing) {
        frame.closingFound = false;
        return Status::Ok;
    }

    CandidateRecord triangle;
    TS_TRY(face.apexAt(node, triangle.apex));
    // Mid-points let curved sides count. With a (0,0), b (2,0) and node (1,2), all straight, the
    // product is (0.5,1) x (-0.5,1) = 1, pointing up.
    const Vector3 normal = (right->getMidPoint() - frame.mid.position).cross(left->getMidPoint() - frame.mid.position);
    if (!facesTheRightWay(face, frame, triangle.apex, normal))
        return Status::Ok;
    rateCandidate(face, frame, triangle);
    if (triangle.rated && corners.any())
        TS_TRY(relaxSides(frame, corners, triangle));
    if (triangle.quality <= getMesherParameter(Parameter::MinTriangleQuality))
        return Status::Ok;

    bool clear = false;
    TS_TRY(checkClosingTriangle(front, frame, triangle, kTouchingDistance * frame.edgeLength, clear));
    if (clear) {
        // The outcome changes only here; each refusal above leaves it as the caller set it.
        TS_TRY(front.makeTriangle(frame, triangle));
        outcome = Closing::MadeTriangle;
    }
    return Status::Ok;
}

} // namespace

Status closeOnNeighbours(Front& front, EdgeFrame& frame, Closing& outcome) {
    outcome = Closing::LeftOpen;
    frame.left = frame.right = {};
    frame.closingFound = frame.neighbourFlag = false;

    SharpCorners corners;
    if (frame.frontEdge->isOnModelEdge())
        corners = {findSharpCornerEdge(frame, End::A, kSharpCornerCosine),
                   findSharpCornerEdge(frame, End::B, kSharpCornerCosine)};

    const EdgeFan atA = otherFrontEdgesAt(frame, *frame.a.node);
    const EdgeFan atB = otherFrontEdgesAt(frame, *frame.b.node);
    noteNeighbour(frame, *frame.a.node, atA, frame.left);
    if (MBE0* node = findClosingNode(frame, atA, atB)) {
        // A shared node ends the search even if its triangle is refused, so sharp corners are then
        // not tried separately.
        TS_TRY(closeHole(front, frame, *node, corners, outcome));
        return Status::Ok;
    }
    noteNeighbour(frame, *frame.b.node, atB, frame.right);
    if (corners.any())
        TS_TRY(closeSharpCorner(front, frame, corners, outcome));
    return Status::Ok;
}

} // namespace tessara::mesher::triangulator
