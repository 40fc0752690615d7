/*
 * Makes candidate points for the inside of a boundary in two ways and evens them out.
 * genInternalPoints sweeps the volume: it cuts the boundary triangles by planes, cuts the
 * resulting segments by lines, and puts points between pairs of crossings. genFaceNormalPoints
 * instead walks from single faces along their normals and passes over places where the bins
 * already hold a point. Both hand their points over through addCandidatePoint, so the point bins
 * are the state they share. relaxInternalPoints then works on whatever points the bins hold and
 * moves each to the bin of its new position.
 */
#include "mesher/volume/tetra/interior_points.h"

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/surface/face_crossing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace tessara::mesher {

namespace {

constexpr const char* kContext = " generating internal points ";
constexpr AllocationMessage kPointAllocation{kContext, 0, " Cannot allocate memory for MBPoint "};

/// The sweep moves a layer or a line down by this share of the spacing until it cuts the boundary an even number of
/// times; on a boundary that is not closed it gives up after so many tries and leaves the layer or line empty.
constexpr double kNudge = 0.01;
constexpr int kMostNudges = 50;
// Half the thickness, as a share of the spacing, of the slab that gathers candidate faces for a
// layer. It need not be exact, because cutLayer tests every side against the level itself.
constexpr double kSlabHalfWidth = 0.05;

// The three values are a permutation of 0, 1 and 2 and serve as coordinate indices.
struct SweepAxes {
    int d; ///< across the layers
    int e; ///< along the lines
    int f; ///< across the lines of a layer
};

// On a tie the lower axis becomes d, so a cube gives d = 0, e = 2, f = 1. Extents of 5, 3 and 2
// give the same: layers across x, lines along z, set side by side in y.
SweepAxes chooseAxes(const std::array<double, 3>& extent) {
    const double lx = extent[0], ly = extent[1], lz = extent[2];
    if (lx >= ly && lx >= lz)
        return ly >= lz ? SweepAxes{0, 2, 1} : SweepAxes{0, 1, 2};
    if (ly >= lx && ly >= lz)
        return lx >= lz ? SweepAxes{1, 2, 0} : SweepAxes{1, 0, 2};
    return lx >= ly ? SweepAxes{2, 0, 1} : SweepAxes{2, 1, 0};
}

/// The flat triangles that stand for a face: its corners, or, when curved, the four through its mid-side points.
SmallVector<std::array<Point3, 3>, 4> flatPieces(const MBE2& face) {
    const auto c = face.getCornerPositions();
    SmallVector<std::array<Point3, 3>, 4> pieces;
    if (face.isStraightSided()) {
        pieces.push_back({c[0], c[1], c[2]});
        return pieces;
    }
    // Mid-side point k lies between corners k and k + 1, counted round. The middle triangle shares
    // each of its sides with one corner piece, so the four leave no gap between them, and
    // neighbouring faces meet along the same half sides.
    const Point3 m0 = face.getMBE1(0)->getMidPoint(), m1 = face.getMBE1(1)->getMidPoint(),
                 m2 = face.getMBE1(2)->getMidPoint();
    pieces.push_back({c[0], m0, m2});
    pieces.push_back({m0, c[1], m1});
    pieces.push_back({m2, m1, c[2]});
    pieces.push_back({m0, m1, m2});
    return pieces;
}

/// A side from `p` to `q` crosses the level `c` of a coordinate when its ends do not lie strictly on one side and one
/// lies strictly above: each flat triangle so gives 0 or 2 crossings, also through a vertex on the level.
bool crossesLevel(double p, double q, double c) {
    // An end on the level counts as below it. With c = 2, the ends 1 and 3 cross and so do 2 and
    // 3, but 1 and 2 do not, nor do 2 and 2. When the test holds, one end is above and the other
    // is not, so the callers can divide by q - p.
    return (p - c) * (q - c) <= 0.0 && (p > c || q > c);
}

// cutLayer leaves a layer as segments in layerE_ and layerF_, and cutLine leaves a line as
// crossings in lineE_. These and faces_ are scratch lists that the next cut overwrites, so a layer
// has to be filled before the next one is cut. Both sets of bins are held by reference and must
// outlive the object.
class Sweep {
public:
    Sweep(Topoid volume, const BinsXYZ<MBE2>& faceBins, double spacing, BinsXYZ<MBPoint>& pointBins)
        : volume_(volume), faceBins_(faceBins), spacing_(spacing), pointBins_(pointBins) {}

    Status run() {
        TS_TRY(reportingAllocation(AllocationMessages::of(kContext, 0, " Cannot allocate memory for points "), [&] {
            const auto reserve = static_cast<std::size_t>(std::max(faceBins_.binCount(), 16));
            layerE_.reserve(reserve);
            layerF_.reserve(reserve);
            lineE_.reserve(reserve);
            return Status::Ok;
        }));
        std::array<double, 3> extent{};
        for (int axis = 0; axis < 3; ++axis) {
            double lower = 0.0, upper = 0.0;
            TS_TRY(faceBins_.minMaxBox(axis, lower, upper));
            extent[static_cast<std::size_t>(axis)] = upper - lower;
        }
        // The extents of the bins only choose the axes; the range to sweep comes from the faces
        // themselves.
        axes_ = chooseAxes(extent);

        double start = 0.0, end = 0.0;
        TS_TRY(boundaryRange(start, end));
        // The range is divided into layers + 1 equal steps, so that no layer is planned on either
        // end. A range of 10 with spacing 1 gives int(9.5) = 9 layers at step 1. A range of 1.4
        // gives int(0.9) = 0, which is raised to 1: one layer in the middle.
        const int layers = std::max(1, static_cast<int>((end - start) / spacing_ - 0.5));
        const double step = (end - start) / (layers + 1);
        for (int j = 1; j <= layers; ++j) {
            TS_TRY(checkCancel());
            TS_TRY(fillLayer(start + j * step));
        }
        return Status::Ok;
    }

private:
    /// The lowest and highest boundary coordinate across the layers, over all faces: on a slender body a bin layer at
    /// either end may hold none.
    Status boundaryRange(double& start, double& end) const {
        PointerList<MBE2> faces;
        TS_TRY(faceBins_.itemsInBox(unbounded(), faces));
        // Without a face there is no range, and the infinities below would stay in place.
        if (faces.empty())
            return fail();
        start = HUGE_VAL;
        end = -HUGE_VAL;
        for (const MBE2* face : faces)
            for (const Point3& corner : face->getCornerPositions()) {
                // Only corners count, so a curved face that bulges past them does not widen the
                // range.
                start = std::min(start, corner[axes_.d]);
                end = std::max(end, corner[axes_.d]);
            }
        return Status::Ok;
    }

    // The three lower bounds come first, then the three upper ones in the same order of axes;
    // cutLayer relies on this when it narrows entries d and d + 3.
    static BoxBounds unbounded() { return {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL}; }

    // A flat triangle that the level cuts adds its two crossings one after the other, so entries
    // 2k and 2k + 1 are the ends of one segment of the layer. cutLine depends on this pairing, so
    // the lists must not be sorted or thinned in between.
    Status cutLayer(double level) {
        BoxBounds slab = unbounded();
        slab[static_cast<std::size_t>(axes_.d)] = level - kSlabHalfWidth * spacing_;
        slab[static_cast<std::size_t>(axes_.d) + 3] = level + kSlabHalfWidth * spacing_;
        TS_TRY(faceBins_.itemsInBox(slab, faces_));
        layerE_.clear();
        layerF_.clear();
        for (const MBE2* face : faces_)
            for (const auto& piece : flatPieces(*face))
                for (std::size_t k = 0; k < 3; ++k) {
                    // A side shared by two triangles is to give both the same crossing to the last bit, so it is
                    // always taken from the same end.
                    const bool forward =
                        std::ranges::lexicographical_compare(piece[k].copyOut(), piece[(k + 1) % 3].copyOut());
                    const Point3& p = forward ? piece[k] : piece[(k + 1) % 3];
                    const Point3& q = forward ? piece[(k + 1) % 3] : piece[k];
                    if (!crossesLevel(p[axes_.d], q[axes_.d], level))
                        continue;
                    // The share of the way from p to q: with ends at 1 and 3 and the level at 1.5
                    // it is 0.25.
                    const double u = (level - p[axes_.d]) / (q[axes_.d] - p[axes_.d]);
                    layerE_.push_back(p[axes_.e] + u * (q[axes_.e] - p[axes_.e]));
                    layerF_.push_back(p[axes_.f] + u * (q[axes_.f] - p[axes_.f]));
                }
        return Status::Ok;
    }

    // The level goes down by one nudge even before the first cut, so a layer lies at least 0.01
    // spacings below its planned place. Fifty tries move it by half a spacing in all.
    Status fillLayer(double level) {
        int nudges = 0;
        do {
            level -= kNudge * spacing_;
            TS_TRY(cutLayer(level));
        } while (layerE_.size() % 2 != 0 && ++nudges < kMostNudges);
        // An empty layer is no error, but it must not reach minmax below, which needs at least one
        // value.
        if (layerE_.empty() || layerE_.size() % 2 != 0)
            return Status::Ok;

        const auto [low, high] = std::ranges::minmax(layerF_);
        // The same rule as for the layers, applied to the width of this layer across its lines.
        const int lines = std::max(1, static_cast<int>((high - low) / spacing_ - 0.5));
        for (int i = 1; i <= lines; ++i)
            TS_TRY(fillLine(level, low + i * (high - low) / (lines + 1)));
        return Status::Ok;
    }

    // Cuts the segments of the layer as cutLayer cuts the sides of triangles. Each is taken from
    // its end with the smaller f, then the smaller e, so the crossing does not depend on the order
    // in which the ends were stored. Ends at f = 1, e = 0 and f = 3, e = 4, cut at 2, give e = 2.
    void cutLine(double across) {
        lineE_.clear();
        for (std::size_t k = 0; k + 1 < layerF_.size(); k += 2) {
            const bool forward = std::pair(layerF_[k], layerE_[k]) < std::pair(layerF_[k + 1], layerE_[k + 1]);
            const std::size_t from = forward ? k : k + 1, to = forward ? k + 1 : k;
            const double fa = layerF_[from], fb = layerF_[to];
            if (!crossesLevel(fa, fb, across))
                continue;
            const double u = (across - fa) / (fb - fa);
            lineE_.push_back(layerE_[from] + u * (layerE_[to] - layerE_[from]));
        }
    }

    Status fillLine(double level, double across) {
        int nudges = 0;
        do {
            across -= kNudge * spacing_;
            cutLine(across);
        } while (lineE_.size() % 2 != 0 && ++nudges < kMostNudges);
        if (lineE_.size() % 2 != 0)
            return Status::Ok;
        // The crossings arrive in the order of the segments. Once sorted, the line enters the body
        // at even places and leaves it at odd ones: crossings 0, 4, 6 and 9 with spacing 1 give
        // points at 1, 2, 3 and at 7, 8, and none between 4 and 6.
        std::ranges::sort(lineE_);
        for (std::size_t k = 0; k + 1 < lineE_.size(); k += 2) {
            const double lower = lineE_[k], length = lineE_[k + 1] - lower;
            // At least one, so a stretch shorter than the spacing still gets a point in its
            // middle.
            const int count = std::max(1, static_cast<int>(length / spacing_ - 0.5));
            for (int p = 1; p <= count; ++p) {
                Point3 position;
                // Level and line are the nudged values, so the point lies where the crossings were
                // computed.
                position[axes_.d] = level;
                position[axes_.f] = across;
                position[axes_.e] = lower + p * length / (count + 1);
                TS_TRY(addCandidatePoint(pointBins_, position, volume_, true, kPointAllocation));
            }
        }
        return Status::Ok;
    }

    Topoid volume_;
    const BinsXYZ<MBE2>& faceBins_;
    double spacing_;
    BinsXYZ<MBPoint>& pointBins_;
    SweepAxes axes_{};
    PointerList<MBE2> faces_;
    std::vector<double> layerE_, layerF_, lineE_;
};

} // namespace

Status addCandidatePoint(BinsXYZ<MBPoint>& pointBins, const Point3& at, Topoid volume, bool movable,
                         const AllocationMessage& onFailure) {
    // Holds the point until addToBin has succeeded, so a failure deletes it here. The release has
    // to follow that call at once, or both this pointer and the owner of the bins would delete the
    // point.
    std::unique_ptr<MBPoint> point;
    TS_TRY(reportingAllocation(AllocationMessages::of(onFailure), [&] {
        point = std::make_unique<MBPoint>(at, volume);
        return Status::Ok;
    }));
    point->setMovable(movable);
    TS_TRY(pointBins.addToBin(at, point.get()));
    static_cast<void>(point.release());
    return Status::Ok;
}

Status genInternalPoints(Topoid volume, const BinsXYZ<MBE2>& faceBins, double spacing, BinsXYZ<MBPoint>& pointBins) {
    // Written this way round so that a NaN is refused too; the sweep divides by the spacing.
    if (!(spacing > 0.0))
        return fail(kContext, 0, " The spacing of points is not positive ");
    return Sweep(volume, faceBins, spacing, pointBins).run();
}

// Points move in place, one at a time, so a later point sees the new positions of those moved
// before it.
Status relaxInternalPoints(BinsXYZ<MBPoint>& pointBins, double spacing) {
    constexpr double kKept = 0.8;
    PointerList<MBPoint> ofBin, near;
    for (int bin = 0; bin < pointBins.totalBins(); ++bin) {
        TS_TRY(checkCancel());
        // ofBin is a list of its own, so the loop is not disturbed when a point leaves the bin
        // below.
        pointBins.itemsOfBin(bin, ofBin);
        for (MBPoint* point : ofBin) {
            if (!point->isMovable())
                continue;
            const Point3 from = point->position();
            TS_TRY(pointBins.itemsNear(from, spacing, near));
            // Points that are not movable still count as neighbours and pull on the others.
            Vector3 sum;
            int count = 0;
            for (const MBPoint* other : near)
                if (other->squaredDistanceTo(from) <= spacing * spacing) {
                    sum += asVector3(other->position());
                    ++count;
                }
            if (count == 0)
                continue;
            // With the point at 0 and one neighbour at 1, the count is 2 and the mean 0.5, so the
            // point goes to 0 * 0.8 + 1 * 0.1 = 0.1. A point alone in its sphere is its own mean
            // and stays.
            const Point3 to = asPoint3(asVector3(from) * kKept + sum * ((1.0 - kKept) / count));
            int oldBin = 0, newBin = 0;
            TS_TRY(pointBins.binNumber(from, oldBin));
            TS_TRY(pointBins.binNumber(to, newBin));
            // The bins look a point up by position, so it has to leave by the old one and enter by
            // the new one. If both fall in the same bin, nothing needs to change there.
            if (oldBin != newBin)
                TS_TRY(pointBins.subtractFromBin(from, point));
            point->moveTo(to);
            if (oldBin != newBin)
                TS_TRY(pointBins.addToBin(to, point));
        }
    }
    return Status::Ok;
}

namespace {

struct NormalRay {
    Point3 base;
    Vector3 direction;
};

/// From the centroid of the mid-side points along the unit normal toward the side that grows.
std::optional<NormalRay> inwardRay(const MBE2& face) {
    // Side 0 wins when both sides are open, so such a face gets a single ray.
    int side = face.canGrowOnSide(0) ? 0 : face.canGrowOnSide(1) ? 1 : -1;
    if (side < 0)
        return std::nullopt;
    std::array<Point3, 3> p{face.getMBE1(0)->getMidPoint(), face.getMBE1(1)->getMidPoint(),
                            face.getMBE1(2)->getMidPoint()};
    // Exchanging two points turns the cross product round and leaves the centroid where it is.
    // Points (0,0,0), (1,0,0) and (0,1,0) give +z as they stand and -z once exchanged.
    if (side == 1)
        std::swap(p[0], p[2]);
    return NormalRay{p[0].centroid3(p[1], p[2]), (p[1] - p[0]).cross(p[2] - p[0]).normalized()};
}

double meanEdgeLength(const MBE2& face) {
    double sum = 0.0;
    for (const MBE1* edge : face.getMBE1s())
        sum += edge->getLength();
    return sum / 3.0;
}

// One object serves all faces of a run. The reach of its rays is half the diagonal of the face
// bins, and its lists are scratch space that firstCrossing and seed refill.
class NormalSeeder {
public:
    NormalSeeder(Topoid volume, const BinsXYZ<MBE2>& faceBins, BinsXYZ<MBPoint>& pointBins)
        : volume_(volume), faceBins_(faceBins), pointBins_(pointBins), reach_(0.5 * faceBins.bounds().diagonal()) {}

    /// The share of the reach from the base to the first face that the ray crosses; 1 when no face is near it, and 0
    /// when faces are near but none is crossed.
    Status firstCrossing(const NormalRay& ray, double& t) {
        const Point3 tip = ray.base + ray.direction * reach_;
        TS_TRY(faceBins_.itemsInSpan(ray.base, tip, inSpan_));
        if (inSpan_.empty()) {
            t = 1.0;
            return Status::Ok;
        }
        // Faces whose box the segment misses are dropped. The rest are ordered by where the
        // segment enters their boxes, so the search gets the ones near the base first; equal
        // entries keep the order in which the bins gave them.
        entries_.clear();
        for (MBE2* face : inSpan_)
            if (const auto entry = face->getBox().segmentEntry(ray.base, tip))
                entries_.push_back({*entry, face});
        std::ranges::stable_sort(entries_, {}, &std::pair<double, MBE2*>::first);
        ordered_.reset();
        for (const auto& [entry, face] : entries_)
            ordered_.append(face);
        FaceCrossing crossing;
        TS_TRY(findCrossedFaceStrict(nullptr, tip, ray.base, ordered_, kTolerance, crossing));
        t = crossing.t;
        return Status::Ok;
    }

    Status seed(const NormalRay& ray, double distance, double step) {
        const int count = static_cast<int>(distance / step);
        if (count == 0)
            return Status::Ok;
        // The step is stretched until whole steps fill the distance: 5 with step 2 gives two steps
        // of 2.5 and points at 2.5 and 5. The last point thus lies at the full distance.
        step = distance / count;
        for (int k = 1; k <= count; ++k) {
            const Point3 at = ray.base + ray.direction * (k * step);
            // Rays of neighbouring faces may run close together, so a place is passed over when a
            // point already lies in the small box around it. Points from earlier rays count as
            // well, which makes the result depend on the order of the faces.
            Box around = Box::fromPoint(at);
            around.inflate(0.25 * step);
            TS_TRY(pointBins_.itemsInBoxF(around, near_,
                                          [&](const MBPoint* point) { return around.contains(point->position()); }));
            if (near_.empty())
                TS_TRY(addCandidatePoint(pointBins_, at, volume_, true, kPointAllocation));
        }
        return Status::Ok;
    }

    double reach() const { return reach_; }

private:
    static constexpr double kTolerance = 0.2;

    Topoid volume_;
    const BinsXYZ<MBE2>& faceBins_;
    BinsXYZ<MBPoint>& pointBins_;
    double reach_;
    PointerList<MBE2> inSpan_, ordered_;
    PointerList<MBPoint> near_;
    std::vector<std::pair<double, MBE2*>> entries_;
};

} // namespace

Status genFaceNormalPoints(Topoid volume, bool poorOnly, bool report, int& count, const PointerQueue<MBE2>& faces,
                           const BinsXYZ<MBE2>& faceBins, BinsXYZ<MBPoint>& pointBins) {
    constexpr double kPoor = 0.2, kFair = 0.1, kVeryPoor = 0.05;
    count = 0;
    const double largeEdge = 0.5 * getMesherParameter(Parameter::ElementSize);
    if (report)
        TS_TRY(reportProgress(0, stage::kStartFill));

    NormalSeeder seeder(volume, faceBins, pointBins);
    const int total = std::max(faces.size(), 1);
    int k = 0;
    for (const MBE2* face : faces) {
        TS_TRY(checkCancel());
        if (report)
            TS_TRY(reportProgress(k * 100 / total, stage::kStartFill));
        ++k;
        const double length = meanEdgeLength(*face);
        const double quality = face->getQuality();
        // Without `poorOnly` a face is left out only if three things hold at once: it is
        // straight-sided, its quality is above 0.1, and its mean edge is longer than half the
        // element size.
        const bool taken =
            poorOnly ? quality <= kPoor : !(face->isStraightSided() && quality > kFair && length > largeEdge);
        if (!taken)
            continue;
        // Counted before the ray is tried, so `count` includes faces that end up with no point,
        // such as those with no side open for growth.
        ++count;
        const std::optional<NormalRay> found = inwardRay(*face);
        if (!found)
            continue;
        const NormalRay& ray = *found;
        double t = 0.0;
        TS_TRY(seeder.firstCrossing(ray, t));
        if (t <= 0.0)
            continue;
        // With a mean edge of 2 the step is 2 for `poorOnly` and 4 otherwise; a quality below 0.05
        // halves it to 1 or 2.
        double step = poorOnly ? length : 2.0 * length;
        if (quality < kVeryPoor)
            step /= 2.0;
        // t is a share of the reach, so it is scaled to a length first.
        TS_TRY(seeder.seed(ray, t * seeder.reach(), step));
    }
    if (report) {
        TS_TRY(reportProgress(100, stage::kStartFill));
        TS_TRY(reportProgress(0, stage::kFillVolume));
    }
    return Status::Ok;
}

} // namespace tessara::mesher
