/*
 * Shifts a proposed apex to where its nearest obstacle is as far away as a bounded random search
 * can make it. `spreadApex` gathers the front edges that face the front edge, and
 * `spreadInLocalFrame` turns their ends and middles into points in the front edge's own frame.
 * `MaximinSearch` then tries positions in a small box around the apex, and the best one is
 * projected back to the surface. An empty `spread` with `Status::Ok` means that no move is
 * offered, which callers must tell apart from a failed status.
 */
#include "mesher/surface/triangulator/spreading.h"

#include "mesher/foundation/distance.h"
#include "mesher/foundation/numeric.h"
#include "mesher/foundation/random.h"
#include "mesher/geometry/coord_system.h"

namespace tessara::mesher::triangulator {

namespace {

// Holds the local origin, the distinct nodes and one middle per facing edge together: 23 nodes and
// 20 edges take 23 + 20 + 1 = 44 places.
constexpr std::size_t kMaxPoints = 50;
constexpr double kReach = 3.0;

using PointSet = SmallVector<Point3, kMaxPoints>;

/// The least and the greatest advance along `direction` of an edge's three points.
Interval extentAlong(const MBE1& edge, const Vector3& direction) {
    const auto [p, q] = edge.getEndPositions();
    // The middle counts too, because a curved edge can bulge beyond both of its ends.
    const auto [least, greatest] = std::minmax(
        {direction.dot(asVector3(p)), direction.dot(asVector3(edge.getMidPoint())), direction.dot(asVector3(q))});
    return {least, greatest};
}

// A curved edge is measured as two chords that meet at its middle point.
double squaredDistanceToEdge(const Point3& point, const MBE1& edge) {
    const auto [p, q] = edge.getEndPositions();
    const Point3 mid = edge.getMidPoint();
    return edge.isStraight() ? squaredDistPointSegment(point, p, q)
                             : std::min(squaredDistPointSegment(point, p, mid), squaredDistPointSegment(point, mid, q));
}

/// An edge that runs the same way as the front edge has its back to it. It counts all the same when it is a neighbour
/// so much longer that it must be split.
bool faces(const EdgeFrame& frame, const MBE1& edge) {
    constexpr double kMuchLonger = 10.0;
    MidPointTangent middle;
    // An edge without a usable tangent is left out of the obstacles instead of failing the whole
    // search.
    if (edge.getMidPointTangent(edge.needsTriangleOn(1), middle) != Status::Ok)
        return false;
    const bool isNeighbour = edge.hasEnd(*frame.a.node) || edge.hasEnd(*frame.b.node);
    return frame.tangent.dot(middle.direction) <= 0.0 ||
           (isNeighbour && edge.getLength() >= kMuchLonger * frame.frontEdge->getLength());
}

double minSquaredDistance(const PointSet& points, const Point3& from) {
    double least = HUGE_VAL;
    for (const Point3& point : points)
        least = std::min(least, from.squaredDistance(point));
    return least;
}

double maxSquaredDistance(const PointSet& points, const Point3& from) {
    double greatest = 0.0;
    for (const Point3& point : points)
        greatest = std::max(greatest, from.squaredDistance(point));
    return greatest;
}

/// A random search, in the frame of the front edge, for the point of a box whose nearest neighbour is farthest away.
class MaximinSearch {
public:
    MaximinSearch(const FaceSurface& face, const CoordSystem& localFrame, const PointSet& points, const Uv& uv)
        : face_(face), localFrame_(localFrame), points_(points), uv_(uv) {}

    // Each pass samples around the best point so far, with steps of 1/4, 1/16 and then 1/64 of the
    // box. A gain resets `idle`, and a pass ends after `patience` trials without one. If a trial
    // cannot be projected, the result is `start`, even when a better point was already found.
    Point3 maximinSearch(const Point3& start, const Point3& low, const Point3& high) {
        low_ = low;
        high_ = high;
        offer(low.midpoint(high));
        offer(start);

        Vector3 step = high - low;
        int counted = 0;
        int patience = kFirstPatience;
        bool settled = isCentred();
        for (int pass = 0; pass < kPasses && !settled; ++pass) {
            step /= 4.0;
            int idle = 0;
            while (idle < patience && counted < kMaxTrials && !settled) {
                ++idle;
                const auto trial = randomNeighbour(step);
                if (!trial)
                    return start;
                if (offer(*trial)) {
                    // Trials enter `counted` only at a gain or at the end of a pass, so the total
                    // can pass `kMaxTrials` a little: from 99, ten more idle trials give 109.
                    counted += std::exchange(idle, 0);
                    patience = kPatience;
                    settled = isCentred();
                }
            }
            counted += idle;
            patience = kPatience;
        }
        return best_;
    }

private:
    static constexpr int kPasses = 3;
    static constexpr int kMaxTrials = 100;
    /// Trials in a row without a gain that end a pass.
    static constexpr int kFirstPatience = 33;
    static constexpr int kPatience = 10;

    bool offer(const Point3& point) {
        const double room = minSquaredDistance(points_, point);
        // Ties keep the earlier point, so `start` replaces the centre of the box only when it has
        // strictly more room.
        if (room <= bestRoom_)
            return false;
        best_ = point;
        bestRoom_ = room;
        return true;
    }

    /// All points are about equally far away.
    bool isCentred() const {
        constexpr double kNearestOverFarthest = 0.9;
        // Both distances are squared, so the ratio is squared as well: nearest 0.95 and farthest
        // 1.0 give 0.9025 > 0.81, which ends the search.
        return bestRoom_ > square(kNearestOverFarthest) * maxSquaredDistance(points_, best_);
    }

    Point3 clamped(Point3 point) const {
        for (int axis = 0; axis < 3; ++axis)
            point[axis] = std::clamp(point[axis], low_[axis], high_[axis]);
        return point;
    }

    /// Kept on the surface only where projecting is cheap.
    std::optional<Point3> randomNeighbour(const Vector3& step) {
        Point3 point = best_;
        for (int axis = 0; axis < 3; ++axis)
            point[axis] += random_.nextSigned() * step[axis];
        point = clamped(point);
        if (face_.planarMode || !face_.surface.isAnalytic())
            return point;
        const auto projected = face_.onSurface({localFrame_.toGlobal(point), uv_});
        if (!projected)
            return std::nullopt;
        // Updated even if the trial is then declined, so the next projection gets the parameters
        // of the latest one.
        uv_ = projected->uv;
        // Projecting can push the point out of the box, and clamping can take it off the surface
        // again; the caller therefore projects the final result once more.
        return clamped(localFrame_.toLocal(projected->point));
    }

    const FaceSurface& face_;
    const CoordSystem& localFrame_;
    const PointSet& points_;
    Uv uv_;
    // Belongs to one search, so the draws of earlier searches do not shift its sequence.
    Random15 random_;
    Point3 low_;
    Point3 high_;
    Point3 best_;
    double bestRoom_ = -HUGE_VAL;
};

Status spreadInLocalFrame(const FaceSurface& face, const EdgeFrame& frame, const Spot& apex, double size,
                          const PointerList<MBE1>& facing, std::optional<SurfacePoint>& spread) {
    // Neighbouring edges share ends; listing each node once saves places without changing any
    // distance.
    SmallVector<const MBE0*, kMaxPoints> nodes{frame.a.node, frame.b.node};
    for (const MBE1* edge : facing)
        for (const MBE0* end : edge->getMBE0s())
            nodes.addUnique(end);
    if (nodes.size() + static_cast<std::size_t>(facing.size()) + 1 > kMaxPoints)
        return Status::Ok;

    CoordSystem localFrame;
    TS_TRY(localFrame.setFrameNormalized(frame.mid.position, frame.tangent, frame.growthDir, frame.faceNormal));
    // The origin is the middle of the front edge, included so that the apex keeps away from that
    // edge too.
    PointSet points{Point3{}};
    for (const MBE0* node : nodes)
        points.push_back(localFrame.toLocal(node->getPosition()));
    for (const MBE1* edge : facing)
        points.push_back(localFrame.toLocal(edge->getMidPoint()));

    const Point3 start = localFrame.toLocal(apex.position);
    const double leeway = size / 4.0;
    // The box runs `size / 4` to each side along the edge and in the growth direction, and from
    // the level of the front edge to that of the apex along the normal. An apex at (0, 8, 1) with
    // size 8 gives x from -2 to 2, y from 6 to 10 and z from 0 to 1.
    const Point3 best = MaximinSearch(face, localFrame, points, apex.uv)
                            .maximinSearch(start, {start.x - leeway, start.y - leeway, std::min(start.z, 0.0)},
                                           {start.x + leeway, start.y + leeway, std::max(start.z, 0.0)});
    spread = face.onSurface({localFrame.toGlobal(best), apex.uv});
    return spread ? Status::Ok : fail();
}

} // namespace

Status facingEdgesNear(const Front& front, const EdgeFrame& frame, const Point3& point, double radius,
                       PointerList<MBE1>& facing) {
    Box box = Box::fromPoint(point);
    box.inflate(radius);
    TS_TRY(front.edgesIn(box, facing));
    const double rear = extentAlong(*frame.frontEdge, frame.growthDir).min;
    // The box query is only a first sieve, since a corner of the box lies about 1.73 times
    // `radius` away. An edge whose three points all lie no farther ahead than the rearmost point
    // of the front edge is dropped as well.
    facing.removeIf([&](const MBE1* edge) {
        return edge == frame.frontEdge || extentAlong(*edge, frame.growthDir).max <= rear ||
               squaredDistanceToEdge(point, *edge) > square(radius) || !faces(frame, *edge);
    });
    return Status::Ok;
}

Status spreadApex(const Front& front, const EdgeFrame& frame, const Spot& apex, double size,
                  std::optional<SurfacePoint>& spread) {
    spread.reset();
    PointerList<MBE1> facing;
    TS_TRY(facingEdgesNear(front, frame, apex.position, kReach * size, facing));
    if (!facing.empty())
        TS_TRY(spreadInLocalFrame(front.face(), frame, apex, size, facing, spread));
    return Status::Ok;
}

} // namespace tessara::mesher::triangulator
