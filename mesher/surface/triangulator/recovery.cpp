/*
 * Makes room at a front edge that got no triangle, by releasing triangles nearby or splitting an
 * edge. The remedy depends on the nearest edge that faces it: there may be none, both edges may be
 * fixed, or at least one of them may give way. The split level is kept on the edges and rises with
 * each retry, and beyond its limit triangles are released but edges no longer split. A split or a
 * release can delete the front edge, so it is looked up again by id before a retry is announced.
 */
#include "mesher/surface/triangulator/recovery.h"

#include "mesher/surface/triangulator/spreading.h"

namespace tessara::mesher::triangulator {

namespace {

/// Above this level edges are no longer split, and only triangles are taken away.
constexpr int kLastSplittingLevel = 9;
/// Below this level an edge inside the face is split whether or not it touches the one it is in conflict with.
constexpr int kFreeSplittingLevels = 3;

/// Whether the triangles on the edge itself go too, and perhaps the edge with them.
enum class OwnTriangles { Keep, Release };

/// Such an edge outlives its triangles.
bool isFixed(const MBE1& edge) {
    return edge.isOnModelEdge() || edge.isNearCrease();
}

/// On a surface that folds back on itself, triangles near in space may be far away on the face; this rectangle of
/// parameters tells them apart. Nothing where the parameters cannot be trusted for that.
std::optional<UvRange> parametersAround(const FaceSurface& face, const MBE1& edge, double radius) {
    constexpr double kHalfWidth = 0.7071;
    const GeomPoint* start = edge.getMBE0(0)->getPoint().findGeomPoint(face.faceId);
    const GeomPoint* end = edge.getMBE0(1)->getPoint().findGeomPoint(face.faceId);
    if (!face.simpleNurbs || !start || !end)
        return std::nullopt;

    Spot mid{edge.getMidPoint(), meanUv(start->getUV(), end->getUV())};
    // A curved edge with a middle point of its own takes the parameters of that point, and gives
    // no rectangle when they cannot be had. Otherwise the middle is projected onto the surface,
    // and the mean of the two ends stays in use if that fails.
    if (!edge.isStraight() && edge.ownsMidPoint()) {
        if (face.spotOf(*edge.getOwnedMidPoint(), mid) != Status::Ok)
            return std::nullopt;
    } else if (const auto under = face.onSurface(mid)) {
        mid.uv = under->uv;
    }
    const double extent = std::hypot(end->getU() - start->getU(), end->getV() - start->getV());
    // Converts the radius from space to parameters by the ratio of the edge's extent in each. With
    // an extent of 0.2, a length of 2 and a radius of 1.01, half is 0.2 * 1.01 * 0.7071 / 2, about
    // 0.071.
    const double half = extent * radius * kHalfWidth / edge.getLength();
    return UvRange{{mid.uv.u - half, mid.uv.u + half}, {mid.uv.v - half, mid.uv.v + half}};
}

bool meetsInParameters(const FaceSurface& face, const MBE2& triangle, const UvRange& region) {
    // Starts inside out, so that the first node sets both bounds.
    UvRange covered{{HUGE_VAL, -HUGE_VAL}, {HUGE_VAL, -HUGE_VAL}};
    const auto extend = [](Interval& range, double t) { range = {std::min(range.min, t), std::max(range.max, t)}; };
    for (const MBE0* node : triangle.getMBE0s()) {
        const GeomPoint* record = node->getPoint().findGeomPoint(face.faceId);
        // Without a record the triangle cannot be told apart by parameters, so it counts as
        // meeting the region and stays up for release.
        if (!record)
            return true;
        extend(covered.u, record->getU());
        extend(covered.v, record->getV());
    }
    // Touching counts as overlap: [0.2, 0.4] meets [0.4, 0.6].
    const auto overlap = [](const Interval& a, const Interval& b) { return a.min <= b.max && b.min <= a.max; };
    return overlap(covered.u, region.u) && overlap(covered.v, region.v);
}

class Recovery {
public:
    Recovery(Front& front, const EdgeFrame& frame)
        : front_(front), frame_(frame), edge_(*frame.frontEdge), edgeId_(edge_.getId()), length_(edge_.getLength()),
          level_(edge_.getSignedCount()) {}

    Status run(bool& retry) {
        // Has to come first, while the edge is certain to exist.
        TS_TRY(edge_.notify(MBEEvent::Requeue));
        // An edge beyond the high level starts again from that level only if its half is still
        // long enough to split; otherwise the recovery fails here.
        if (level_ > kHighSplitLevel) {
            if (length_ / 2.0 < front_.minSplitLength())
                return fail();
            level_ = kHighSplitLevel;
        }

        MBE1* facing = nullptr;
        TS_TRY(findNearestFacingEdge(facing));
        if (!facing)
            TS_TRY(recoverAlone());
        else if (isFixed(edge_) && isFixed(*facing))
            TS_TRY(recoverBetweenFixedEdges(*facing));
        else
            TS_TRY(recoverAgainst(*facing));
        retry = retry_;
        return Status::Ok;
    }

private:
    bool maySplit() const { return level_ <= kLastSplittingLevel; }

    // Also sets gap_, which the remedies against a facing edge use as their release distance. Of
    // two edges equally near, the first found wins. With none found gap_ stays infinite, which is
    // why recoverAlone works with length_ instead.
    Status findNearestFacingEdge(MBE1*& nearest) {
        PointerList<MBE1> facing;
        TS_TRY(facingEdgesNear(front_, frame_, frame_.mid.position, length_, facing));
        for (MBE1* edge : facing) {
            const double distance = edge->getMidPoint().distance(frame_.mid.position);
            if (distance < gap_) {
                gap_ = distance;
                nearest = edge;
            }
        }
        return Status::Ok;
    }

    Status recoverAlone() {
        // The count tells whether the release took anything away. If it did not, a retry would
        // meet the same surroundings, so the edge is split instead.
        const int before = front_.triangleCount();
        TS_TRY(releaseTrianglesNear(edge_, length_, OwnTriangles::Keep));
        if (front_.triangleCount() < before)
            retryOneLevelUp();
        else if (maySplit())
            TS_TRY(front_.splitAndReopen(edge_, level_));
        else
            return fail();
        return Status::Ok;
    }

    Status recoverBetweenFixedEdges(MBE1& facing) {
        const bool facingIsLonger = facing.getLength() >= length_;
        MBE1& longer = facingIsLonger ? facing : edge_;
        TS_TRY(releaseTrianglesNear(longer, gap_, OwnTriangles::Keep));
        if (maySplit())
            TS_TRY(front_.splitAndReopen(longer, level_));
        // When the facing edge was the longer, or just as long, the front edge has not been split
        // and can be tried again at once. When the front edge was the longer, it is the one that
        // was split, so there is no retry.
        if (facingIsLonger)
            retryOneLevelUp();
        return Status::Ok;
    }

    Status recoverAgainst(MBE1& facing) {
        // The pair shares the higher of the two levels: with 2 and 7 it goes on at 7, where the
        // free splitting below level 3 no longer applies.
        level_ = std::max(level_, facing.getSignedCount());
        const bool facingIsLonger = facing.getLength() >= length_;
        MBE1& longer = facingIsLonger ? facing : edge_;
        MBE1& shorter = facingIsLonger ? edge_ : facing;
        if (isFixed(shorter) && !maySplit())
            return clearAround(shorter);

        // Splitting is preferred when the shorter edge cannot give way, when the front edge is a
        // model edge or when the two share a node. In the other cases the longer edge may go
        // together with its triangles, unless it is unfixed and the level is still low.
        const bool touch = facing.hasEnd(*frame_.a.node) || facing.hasEnd(*frame_.b.node);
        const bool worthSplitting =
            isFixed(shorter) || (!isFixed(longer) && level_ < kFreeSplittingLevels) || edge_.isOnModelEdge() || touch;
        if (!worthSplitting || !maySplit())
            return releaseTrianglesNear(longer, gap_, OwnTriangles::Release);
        // Keeping the triangles on the longer edge keeps the edge itself alive for the split that
        // follows.
        TS_TRY(releaseTrianglesNear(longer, gap_, OwnTriangles::Keep));
        TS_TRY(front_.splitAndReopen(longer, level_));
        return Status::Ok;
    }

    /// Gives a short edge of the boundary room, and the first turn at it.
    Status clearAround(MBE1& fixed) {
        TS_TRY(releaseTrianglesNear(fixed, gap_, OwnTriangles::Release));
        if (!fixed.isOnModelEdge())
            return Status::Ok;
        // Only the front edge can be retried within this call. Another fixed edge goes to the head
        // of the queue one level up, while the front edge waits for its turn there.
        if (fixed.getId() == edgeId_) {
            retryOneLevelUp();
        } else {
            TS_TRY(fixed.notify(MBEEvent::MoveToFront));
            setSplitLevel(fixed, level_ + 1);
        }
        return Status::Ok;
    }

    // Goes by id because edge_ may refer to a deleted edge by now; in that case no retry is
    // announced.
    void retryOneLevelUp() {
        if (MBE1* edge = MBE1::findById(edgeId_)) {
            setSplitLevel(*edge, level_ + 1);
            retry_ = true;
        }
    }

    Status releaseTrianglesNear(const MBE1& edge, double distance, OwnTriangles own) {
        constexpr double kJustPastTheEnds = 0.505;
        // Reaches at least a little past both ends: for an edge of length 2 and a distance of 0.4
        // the radius is 1.01, where the ends of a straight edge lie 1.0 from its middle.
        const double radius = std::max(distance, kJustPastTheEnds * edge.getLength());
        Box box = Box::fromPoint(edge.getMidPoint());
        box.inflate(radius);
        const auto region = parametersAround(front_.face(), edge, radius);

        PointerList<MBE2> triangles;
        TS_TRY(front_.trianglesIn(box, triangles));
        // Spares a triangle when the boxes of its edges all miss the search box, when it lies on
        // the edge and is to be kept, or when it is elsewhere in the parameters. The last test
        // drops out when there is no region.
        triangles.removeIf([&](const MBE2* triangle) {
            return std::ranges::none_of(triangle->getMBE1s(), [&](MBE1* e) { return e->getBox().overlaps(box); }) ||
                   (own == OwnTriangles::Keep && triangle->hasMBE1(edge)) ||
                   (region && !meetsInParameters(front_.face(), *triangle, *region));
        });
        for (MBE2* triangle : triangles)
            TS_TRY(triangle->release());
        return Status::Ok;
    }

    Front& front_;
    const EdgeFrame& frame_;
    MBE1& edge_; ///< may be deleted by a split, or by a release around another edge
    const std::int32_t edgeId_;
    const double length_;
    int level_;
    double gap_ = HUGE_VAL; ///< between the middles of the edge and the nearest that faces it
    bool retry_ = false;
};

} // namespace

// `retry` is written only on success; after a failure it still holds the caller's value.
Status recoverFrontEdge(Front& front, const EdgeFrame& frame, bool& retry) {
    TS_TRY(Recovery(front, frame).run(retry));
    return Status::Ok;
}

} // namespace tessara::mesher::triangulator
