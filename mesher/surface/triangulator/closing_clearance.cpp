/*
 * Decides whether a closing triangle touches the front around it. The triangle is cut into flat
 * pieces that follow its curved sides, and nearby nodes and the mid-points of curved edges are
 * measured against each piece in turn. The first one that blocks ends the test. The front is
 * collected from a box grown by the same clearance, so near misses outside the triangle are seen
 * too.
 */
#include "mesher/surface/triangulator/closing_clearance.h"

#include "mesher/foundation/numeric.h"
#include "mesher/surface/triangle_distance.h"

namespace tessara::mesher::triangulator {

namespace {

using Piece = std::array<Point3, 3>;

/// The triangle as flat pieces, cut at the middles of its curved sides.
SmallVector<Piece, 4> flatPieces(const EdgeFrame& frame, const Proposal& triangle) {
    // A side without an edge counts as straight and takes the middle of its chord.
    const auto isCurved = [](const MBE1* edge) { return edge && !edge->isStraight(); };
    const Point3& a = frame.a.position;
    const Point3& b = frame.b.position;
    const Point3& c = triangle.apex.position;
    const bool frontCurved = isCurved(frame.frontEdge);
    const bool leftCurved = isCurved(triangle.sideA.edge);
    const bool rightCurved = isCurved(triangle.sideB.edge);
    const Point3& m = frame.mid.position;
    const Point3 left = leftCurved ? triangle.sideA.edge->getMidPoint() : c.midpoint(a);
    const Point3 right = rightCurved ? triangle.sideB.edge->getMidPoint() : b.midpoint(c);

    // With two or three curved sides, three corner pieces surround a middle one; a straight side
    // among them is cut at its chord's middle.
    if (frontCurved + leftCurved + rightCurved > 1)
        return {{a, m, left}, {m, b, right}, {left, right, c}, {right, left, m}};
    if (frontCurved)
        return {{a, m, c}, {m, b, c}};
    if (leftCurved)
        return {{a, b, left}, {left, b, c}};
    if (rightCurved)
        return {{a, b, right}, {right, c, a}};
    return {{a, b, c}};
}

class PieceTest {
public:
    PieceTest(const EdgeFrame& frame, const Proposal& triangle, const Piece& piece, double clearance)
        : corners_{frame.a.node, frame.b.node, triangle.apex.node}, piece_(piece), normal_(frame.faceNormal),
          box_(Box::fromPoints({piece[0], piece[1], piece[2]})), clearance_(clearance) {
        // Without this, points just outside the piece but within the clearance would be dropped by
        // the box check.
        box_.inflate(clearance);
    }

    bool isBlockedBy(const MBE0& node) const {
        const auto hangsOnCorner = [&] {
            return std::ranges::any_of(node.getMBE1List(), [&](const MBE1* edge) { return isStub(*edge); });
        };
        // The corners are those of the whole triangle, not of the piece. The edges at the node are
        // searched only if it proves too close.
        return !isCorner(&node) && blocks(node.getPosition(), hangsOnCorner);
    }

    bool isBlockedBy(const MBE1& edge) const {
        const Point3* bend = edge.getMidPosition();
        return bend && blocks(*bend, [&] { return isStub(edge); });
    }

private:
    bool isCorner(const MBE0* node) const { return std::ranges::find(corners_, node) != corners_.end(); }
    bool isStub(const MBE1& edge) const {
        return edge.getLength() < clearance_ && (isCorner(edge.getMBE0(0)) || isCorner(edge.getMBE0(1)));
    }

    template <class Excuse>
    bool blocks(const Point3& point, Excuse isExcused) const {
        if (!box_.contains(point))
            return false;
        FaceFrame flat;
        TriangleDistance found;
        // When the piece or the distance cannot be worked out, the point counts as blocking, so a
        // failure refuses the triangle.
        if (toFaceFrame(piece_, piece_[0].centroid3(piece_[1], piece_[2]), normal_, flat) != Status::Ok ||
            pointTriangleDistance2(flat.frame.toLocal(point), flat, found) != Status::Ok)
            return true;
        // With clearance 0.1, a point 0.08 away gives 0.0064 < 0.01 and blocks, while one at
        // exactly 0.1 does not. The excuse for stubs never covers a point found inside.
        return found.squaredDistance < square(clearance_) && (found.inside || !isExcused());
    }

    std::array<const MBE0*, 3> corners_;
    Piece piece_;
    Vector3 normal_;
    Box box_;
    double clearance_;
};

} // namespace

bool closingTriangleClear(const EdgeFrame& frame, const Proposal& triangle, const Surroundings& near,
                          double clearance) {
    // The triangle's own curved sides have their mid-points as corners of the pieces, at distance
    // zero, and would block it.
    const auto isOwn = [&](const MBE1* edge) {
        return edge == frame.frontEdge || edge == triangle.sideA.edge || edge == triangle.sideB.edge;
    };
    for (const Piece& piece : flatPieces(frame, triangle)) {
        const PieceTest test(frame, triangle, piece, clearance);
        for (const MBE0* node : near.nearNodes)
            if (test.isBlockedBy(*node))
                return false;
        for (const MBE1* edge : near.nearEdges)
            if (!isOwn(edge) && test.isBlockedBy(*edge))
                return false;
    }
    return true;
}

Status checkClosingTriangle(const Front& front, const EdgeFrame& frame, const Proposal& triangle, double clearance,
                            bool& clear) {
    // Curved sides can bulge beyond the corners, so their mid-points must widen the box as well.
    Box box = Box::fromPoints({frame.a.position, frame.b.position, triangle.apex.position, frame.mid.position,
                               triangle.sideA.mid.position, triangle.sideB.mid.position});
    box.inflate(clearance);
    Surroundings near;
    TS_TRY(near.collectFront(front, box));
    clear = closingTriangleClear(frame, triangle, near, clearance);
    return Status::Ok;
}

} // namespace tessara::mesher::triangulator
