/*
 * Finds the first triangle of a list that a straight segment pierces. The segment is prepared once
 * as a probe and then taken through the list, with cheap tests before costly ones: skipped parts,
 * boxes, the plane of the triangle, and last whether the point in that plane lies inside. A curved
 * triangle is tested as four flat ones. The tolerant and strict forms share all of this and differ
 * in their window and in what they can skip.
 */
#include "mesher/surface/face_crossing.h"

#include "mesher/foundation/distance.h"
#include "mesher/foundation/numeric.h"
#include "mesher/surface/triangle_distance.h"

namespace tessara::mesher {

namespace {

/// Times the squared length of the segment: what counts as zero in the tests for parallels.
constexpr double kParallelFactor = 1e-16;
/// The touching distance over the margin of the boxes.
constexpr double kTouchFraction = 0.1;

using Corners = std::array<Point3, 3>;

bool isSkipped(const MBE2& face, const CrossingSkip& skip) {
    return (skip.node1 && face.hasMBE0(*skip.node1)) || (skip.node2 && face.hasMBE0(*skip.node2)) ||
           (skip.edge && face.hasMBE1(*skip.edge));
}

/// One segment, to be tested against many triangles.
class Probe {
public:
    // The segment is built from b to a, which is why t is 0 at b. The margin grows with the
    // length: length 10 and tolerance 0.01 give a margin of 0.1 and a touching distance of 0.01.
    // Inflating gives thickness to the box of a segment that runs along an axis.
    Probe(const Point3& a, const Point3& b, double tolerance, Interval window)
        : segment_(b, a), margin_(segment_.length() * tolerance), zero_(kParallelFactor * segment_.squaredLength),
          box_(Box::fromPoints({a, b})), window_(window) {
        box_.inflate(margin_);
    }

    // Overlapping boxes are not enough, since a slanting segment can pass a corner of the other
    // box, so the segment itself is tried against it as well.
    bool meets(const Box& box) const { return box.overlaps(box_) && box.segmentEntry(segment_.start, segment_.end); }

    Status test(MBE2& face, FaceCrossing& crossing) const {
        if (face.isStraightSided())
            return testFlat(face, face.getCornerPositions(), crossing);
        const Tri6 nodes = face.getNodePositions();
        // Stops at the first sub-triangle that is crossed. The result names the whole curved
        // triangle, not the part.
        for (const auto& [i, j, k] : kSubTriangles) {
            Box box = Box::fromPoints({nodes[i], nodes[j], nodes[k]});
            box.inflate(margin_);
            if (meets(box))
                TS_TRY(testFlat(face, {nodes[i], nodes[j], nodes[k]}, crossing));
            if (crossing.crossed)
                break;
        }
        return Status::Ok;
    }

private:
    Status testFlat(MBE2& face, const Corners& p, FaceCrossing& crossing) const {
        const Vector3 normal = (p[1] - p[0]).cross(p[2] - p[0]);
        const double approach = normal.dot(segment_.direction);
        // Keeps the division below away from zero. For a parallel segment only the distances of
        // its two ends from the triangle count, and no face is recorded.
        if (std::abs(approach) < zero_) {
            std::array<double, 2> distances{};
            TS_TRY(pointsTriangleDistance2(std::array{segment_.start, segment_.end}, p, distances));
            crossing.crossed = std::min(distances[0], distances[1]) < square(kTouchFraction * margin_);
            return Status::Ok;
        }
        // The normal need not have unit length, since it appears above and below the line and
        // cancels. A segment from z = 0 with direction (0, 0, 2) meets the plane z = 0.5 at t =
        // 0.25.
        const double t = (p[0] - segment_.start).dot(normal) / approach;
        if (window_.contains(t) && encloses(p, normal, segment_.start + segment_.direction * t))
            crossing = {true, &face, t};
        return Status::Ok;
    }

    /// A point of the plane is inside when the way to it from the centroid meets no side. Signed areas decide the cases
    /// that are too close for that.
    bool encloses(const Corners& p, const Vector3& normal, const Point3& point) const {
        // The centroid is always inside and a triangle is convex, so the straight way to an inner
        // point leaves through no side.
        const Segment way(p[0].centroid3(p[1], p[2]), point);
        bool near = false;
        for (const Segment& side : {Segment(p[0], p[1]), Segment(p[0], p[2]), Segment(p[1], p[2])}) {
            const SegmentPassing passing = segmentParamsInsideDir(way, side, zero_);
            if (passing.inside)
                return false;
            // Being near one side does not settle the matter, as a later side may still be clearly
            // crossed.
            near = near || passing.near;
        }
        return !near || onOneSide(signedAreaWeights(p[0], p[1], p[2], point, normal, 1.0));
    }

    // Must stay declared before the margin and the zero threshold, because members are initialised
    // in this order and both are computed from the segment.
    Segment segment_;
    double margin_;
    double zero_;
    Box box_;
    Interval window_;
};

} // namespace

Status findCrossedFace(const CrossingSkip& skip, const Point3& a, const Point3& b, const PointerList<MBE2>& faces,
                       double tolerance, Interval window, FaceCrossing& crossing) {
    // Clears what an earlier call left behind. Otherwise an old crossing would end the loop at the
    // first face, and an empty list would report it.
    crossing = {};
    const Probe probe(a, b, tolerance, window);
    for (MBE2* face : faces) {
        if (!isSkipped(*face, skip) && probe.meets(face->getBox()))
            TS_TRY(probe.test(*face, crossing));
        if (crossing.crossed)
            break;
    }
    return Status::Ok;
}

Status findCrossedFaceTolerant(const CrossingSkip& skip, const Point3& a, const Point3& b,
                               const PointerList<MBE2>& faces, double tolerance, FaceCrossing& crossing) {
    // The window reaches slightly past both ends, so a crossing at t = 1.0000005 still counts.
    TS_TRY(findCrossedFace(skip, a, b, faces, tolerance, kWindowWithEnds, crossing));
    return Status::Ok;
}

Status findCrossedFaceStrict(const MBE0* skipNode, const Point3& a, const Point3& b, const PointerList<MBE2>& faces,
                             double tolerance, FaceCrossing& crossing) {
    // Only one node can be skipped here, and the other members of the skip stay null. A crossing
    // at t = 0.0000005 falls outside this window.
    TS_TRY(findCrossedFace({.node1 = skipNode}, a, b, faces, tolerance, kWindowWithoutEnds, crossing));
    return Status::Ok;
}

} // namespace tessara::mesher
