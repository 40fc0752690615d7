// Whether a curved boundary triangle can carry a tetrahedron: a look along its normal for whatever is in the way.

#include "mesher/attributes/parameters.h"
#include "mesher/surface/face_crossing.h"
#include "mesher/volume/cleanup/paflo_driver.h"

#include <optional>

namespace tessara::mesher {

namespace {

/// An edge counts as straight while its middle is within 1 % of its length from that of the chord.
constexpr double kSquaredStraightness = 1e-4;
constexpr double kMeanOfThree = 0.3333333333333;
// These two are over the mean edge length.
constexpr double kSearchDistance = 1.5;
constexpr double kRegularTetHeight = 0.8164966;
constexpr double kSearchMargin = 0.05;
constexpr double kParallel = 1e-32;

/// A triangle as the base of a tetrahedron: anticlockwise seen from the side on which that is to stand.
class Footing {
public:
    Footing(const MBE2& face, int side) {
        for (int i = 0; i < 3; ++i) {
            corners_[i] = face.getMBE0(side == 0 ? i : (3 - i) % 3);
            const MBE1& edge = *face.getMBE1(side == 0 ? i : 2 - i);
            middles_[i] = edge.getMidPoint();
            lengths_[i] = edge.getLength();
        }
    }

    bool isNearlyStraight() const {
        for (int i = 0; i < 3; ++i) {
            const Point3 chordMiddle = corner(i).midpoint(corner((i + 1) % 3));
            if (middles_[i].squaredDistance(chordMiddle) > kSquaredStraightness * lengths_[i] * lengths_[i])
                return false;
        }
        return true;
    }
    Point3 centroid() const { return middles_[0].centroid3(middles_[1], middles_[2]); }
    Vector3 normal() const { return (middles_[1] - middles_[0]).cross(middles_[2] - middles_[0]).normalized(); }
    double meanLength() const { return (lengths_[0] + lengths_[1] + lengths_[2]) * kMeanOfThree; }

    /// The shape measure of the tetrahedron up to `apex`. Where that is a `node`, its existing edges are used.
    double qualityWith(const Point3& apex, const MBE0* node = nullptr) const {
        Tet10 nodes{corner(0), corner(1), corner(2), apex, middles_[0], middles_[1], middles_[2]};
        constexpr int kFirstApexMiddle = 7;
        double squaredEdgeSum = 0.0;
        for (int i = 0; i < 3; ++i) {
            const MBE1* edge = node && node != corners_[i] ? node->findMBE1To(*corners_[i]) : nullptr;
            const Point3 middle = edge ? edge->getMidPoint() : corner(i).midpoint(apex);
            const double length = corner(i).distance(middle) + apex.distance(middle);
            nodes[kFirstApexMiddle + i] = middle;
            squaredEdgeSum += lengths_[i] * lengths_[i] + length * length;
        }
        return quadTetQuality(nodes, squaredEdgeSum);
    }

    /// Whether a tetrahedron of that quality fits before `obstacle`, met at `hit`, or up to one of its corners.
    bool hasRoom(const MBE2& obstacle, const Point3& hit, double qualityLimit) const {
        const auto isGoodApex = [&](const MBE0* node) { return qualityWith(node->getPosition(), node) > qualityLimit; };
        return qualityWith(hit.midpoint(centroid())) >= qualityLimit ||
               std::ranges::any_of(obstacle.getMBE0s(), isGoodApex);
    }

private:
    const Point3& corner(int i) const { return corners_[i]->getPosition(); }

    std::array<const MBE0*, 3> corners_{};
    std::array<Point3, 3> middles_;
    std::array<double, 3> lengths_{};
};

using FlatTriangle = std::array<Point3, 3>;

/// A segment that is cut short at each obstacle it meets.
class LineOfSight {
public:
    LineOfSight(const Point3& from, const Point3& to) : from_(from) { endAt(to); }

    const Point3& end() const { return end_; }
    const Box& box() const { return box_; }
    bool isBlocked() const { return blocked_; }

    /// True when the segment meets the triangle or its rim, and now ends there.
    bool stopAt(const FlatTriangle& triangle) {
        const auto& [a, b, c] = triangle;
        const Vector3 normal = (b - a).cross(c - a), along = end_ - from_;
        const double approach = normal.dot(along);
        if (std::abs(approach) < kParallel)
            return false;
        const double share = (a - from_).dot(normal) / approach;
        if (!(share > 0.0 && share <= 1.0))
            return false;
        const Point3 hit = from_ + share * along;
        const auto isLeftOf = [&](const Point3& p, const Point3& q) {
            return (p - hit).cross(q - hit).dot(normal) >= 0;
        };
        if (!isLeftOf(a, b) || !isLeftOf(b, c) || !isLeftOf(c, a))
            return false;
        endAt(hit);
        return blocked_ = true;
    }

    /// The flat triangles that stand for `face`, as far as they are near the segment.
    SmallVector<FlatTriangle, 4> piecesOf(const MBE2& face) const {
        SmallVector<FlatTriangle, 4> pieces;
        if (!face.getBox().overlaps(box_))
            return pieces;
        if (face.isStraightSided()) {
            pieces.push_back(face.getCornerPositions());
            return pieces;
        }
        const Tri6 nodes = face.getNodePositions();
        for (const auto& [a, b, c] : kSubTriangles)
            if (Box::fromPoints({nodes[a], nodes[b], nodes[c]}).overlaps(box_))
                pieces.push_back({nodes[a], nodes[b], nodes[c]});
        return pieces;
    }

private:
    void endAt(const Point3& end) {
        end_ = end;
        box_ = Box::fromPoints({from_, end_});
        box_.inflateRelative(kSearchMargin);
    }

    Point3 from_;
    Point3 end_;
    Box box_;
    bool blocked_ = false;
};

/// A triangle is too large for the size wanted above it; a nearer obstacle lowers that size.
bool isTooLarge(const Footing& footing, const LineOfSight& sight, const Sizer& sizer) {
    const double length = footing.meanLength();
    const Point3 centroid = footing.centroid();
    double size =
        sizer.sizeAt(sight.isBlocked() ? sight.end() : centroid + kRegularTetHeight * length * footing.normal());
    if (sight.isBlocked() && length > size)
        size = std::min(size, centroid.distance(sight.end()));
    return size != 0.0 && length / size > getMesherParameter(Parameter::RoomSizeRatio);
}

} // namespace

Status PafloDriver::faceNeedsSplit(const MBE2& face, bool& needsSplit) {
    needsSplit = false;
    if (!face.canGrowOnSide(0) && !face.canGrowOnSide(1))
        return Status::Failed;
    const Footing footing(face, face.canGrowOnSide(0) ? 0 : 1);
    if (footing.isNearlyStraight())
        return Status::Ok;

    LineOfSight sight(footing.centroid(),
                      footing.centroid() + kSearchDistance * footing.meanLength() * footing.normal());
    TS_TRY(findFacesIn(sight.box(), nearFaces_));
    for (const MBE2* obstacle : nearFaces_) {
        if (obstacle == &face)
            continue;
        for (const FlatTriangle& piece : sight.piecesOf(*obstacle)) {
            if (sight.stopAt(piece) && !footing.hasRoom(*obstacle, sight.end(), qualityLimit_)) {
                needsSplit = true;
                return Status::Ok;
            }
        }
    }
    needsSplit = sizeControlled_ && isTooLarge(footing, sight, sizer_);
    return Status::Ok;
}

} // namespace tessara::mesher
