/*
 * Closes a sharp corner with the far end of the corner's other edge as the apex, so that the
 * triangle itself needs no new node. The proposal is checked for direction, relaxed while its
 * quality is low and tested for clearance before it is built; a poor or very uneven one leads to a
 * split of the longer edge instead. `outcome` is written only when something was built or split,
 * so the caller must give it a starting value. Relaxing also changes the caller's frame and the
 * mesh edges themselves.
 */
#include "mesher/surface/triangulator/sharp_corner.h"

#include "mesher/surface/triangulator/closing_clearance.h"

namespace tessara::mesher::triangulator {

namespace {

constexpr double kLeastLengthRatio = 0.2;
constexpr double kCornerClearance = 0.01; ///< over the length of the front edge
constexpr int kMaxRelaxations = 5;

/// Splits the front edge, and queues the half at `corner` first.
Status splitFrontEdge(Front& front, const EdgeFrame& frame, const MBE0& corner, Closing& outcome) {
    MBE1& edge = *frame.frontEdge;
    int level = edge.getSignedCount();
    TS_TRY(edge.notify(MBEEvent::Requeue));
    SplitHalves halves;
    TS_TRY(front.split(edge, halves));
    outcome = Closing::SplitFrontEdge;

    // Model edges outlive their triangles, so both halves are still there after `afterSplit`.
    TS_TRY(front.afterSplit(halves.first->getId(), level));
    // The first half went through afterSplit before the level was lowered, so its level is set
    // again here. The split fails when even that half could not be halved once more: a half of
    // length 1.0 fails against a least split length of 0.6, since 0.5 is below it.
    if (level > kHighSplitLevel) {
        if (halves.first->getLength() / 2.0 < front.minSplitLength())
            return fail();
        level = kHighSplitLevel;
        setSplitLevel(*halves.first, level);
    }
    TS_TRY(front.afterSplit(halves.second->getId(), level));
    TS_TRY((halves.first->hasEnd(corner) ? halves.first : halves.second)->notify(MBEEvent::MoveToFront));
    return Status::Ok;
}

// Handles a single corner. The one at A is taken if set; otherwise atB is dereferenced and must
// not be null. atA_ has to stay declared before edge_ and tip_, whose initialisers read it.
class SharpCorner {
public:
    SharpCorner(Front& front, EdgeFrame& frame, const SharpCorners& corners)
        : front_(front), face_(front.face()), frame_(frame), atA_(corners.atA != nullptr),
          edge_(atA_ ? *corners.atA : *corners.atB), tip_(*(atA_ ? frame.a : frame.b).node) {}

    Status close(Closing& outcome) {
        bool possible = false;
        TS_TRY(propose(possible));
        if (!possible)
            return Status::Ok;

        const double length = edge_.getLength();
        // A length of zero would otherwise count as uneven and have the front edge split, which
        // does not help the corner.
        if (length == 0.0)
            return fail();
        // Lengths of 0.3 and 2.0 give 0.15, below 0.2, so the corner goes straight to the split
        // without any relaxing.
        const bool uneven =
            std::min(length, frame_.edgeLength) / std::max(length, frame_.edgeLength) < kLeastLengthRatio;
        const bool bothStraight = frame_.frontEdge->isStraight() && edge_.isStraight();
        if (!uneven && !bothStraight)
            TS_TRY(relaxSides());
        if (uneven || quadQuality(frame_, triangle_) < leastQuality_)
            return splitLongerEdge(length, outcome);

        bool clear = false;
        TS_TRY(checkClosingTriangle(front_, frame_, triangle_, kCornerClearance * frame_.edgeLength, clear));
        if (clear) {
            TS_TRY(front_.makeTriangle(frame_, triangle_));
            outcome = Closing::MadeTriangle;
        }
        return Status::Ok;
    }

private:
    /// The triangle of the front edge and the far end of the corner's other edge.
    Status propose(bool& possible) {
        Corner& apex = triangle_.apex;
        MBE0& farNode = *edge_.otherEnd(tip_);
        // The two edges share both ends, so no triangle fits between them, and `possible` stays
        // false.
        if (frame_.frontEdge->hasEnd(farNode))
            return Status::Ok;
        // Must come before sideMidPoint, which reads the node and position of the apex.
        TS_TRY(face_.apexAt(farNode, apex));
        const auto across = sideMidPoint(face_, apex, atA_ ? frame_.b : frame_.a);
        if (!across)
            return Status::Ok;
        const SideRecord along{&edge_, {edge_.getMidPoint()}};
        triangle_.sideA = atA_ ? along : *across;
        triangle_.sideB = atA_ ? *across : along;

        // All three edges exist already, so the triangle may exist too, and a second one must not
        // be laid over it.
        if (across->edge) {
            MBE2* existing = nullptr;
            TS_TRY(findMBE2ByMBE0s(*frame_.a.node, *frame_.b.node, farNode, existing));
            if (existing)
                return fail();
        }
        // Points to the side from which a, b and the apex run counterclockwise: with a at (0,0), b
        // at (1,0) and the apex at (0,1) it is +z.
        const Vector3 normal = (apex.position - frame_.b.position).cross(frame_.a.position - frame_.b.position);
        possible = existingSidesAreOpen(frame_, triangle_) &&
                   (!apex.hasApexNormal() || frame_.endsAgreeWith(apex.normal, face_.cosMin)) &&
                   facesTheRightWay(face_, frame_, apex, normal);
        return Status::Ok;
    }

    Status relaxSides() {
        for (int pass = 0; pass < kMaxRelaxations && quadQuality(frame_, triangle_) <= leastQuality_; ++pass) {
            TS_TRY(frame_.relaxMidPoint());
            TS_TRY(relax(triangle_.sideA, frame_.a));
            TS_TRY(relax(triangle_.sideB, frame_.b));
        }
        return Status::Ok;
    }

    // An existing edge is relaxed in the mesh, and stays so even if the triangle is not built. A
    // new side only has its proposed middle moved.
    Status relax(SideRecord& side, const Corner& end) const {
        if (side.edge)
            return side.relaxEdge();
        side.straighten(end.position, triangle_.apex.position, kHalfWay);
        return Status::Ok;
    }

    // Equal lengths split the front edge, which also puts the half at the corner first in the
    // queue.
    Status splitLongerEdge(double cornerEdgeLength, Closing& outcome) {
        if (cornerEdgeLength <= frame_.edgeLength)
            return splitFrontEdge(front_, frame_, tip_, outcome);
        TS_TRY(front_.splitAndReopen(edge_, edge_.getSignedCount()));
        outcome = Closing::SplitNeighbour;
        return Status::Ok;
    }

    Front& front_;
    const FaceSurface& face_;
    EdgeFrame& frame_;
    const bool atA_;
    MBE1& edge_;      ///< the corner's other edge
    const MBE0& tip_; ///< where the two meet
    const double leastQuality_ = getMesherParameter(Parameter::MinTriangleQuality);
    Proposal triangle_;
};

} // namespace

// With both ends sharp one triangle could serve only one corner. The split leaves one corner to
// each half, and the half at A comes first.
Status closeSharpCorner(Front& front, EdgeFrame& frame, const SharpCorners& corners, Closing& outcome) {
    if (corners.atA && corners.atB)
        TS_TRY(splitFrontEdge(front, frame, *frame.a.node, outcome));
    else
        TS_TRY(SharpCorner(front, frame, corners).close(outcome));
    return Status::Ok;
}

} // namespace tessara::mesher::triangulator
