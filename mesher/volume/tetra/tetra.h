// The advancing front behind `tetraMeshVolume`: one object per volume, on the caller's stack.
#pragma once

#include "mesher/entities/tet_quality.h"
#include "mesher/foundation/keyed_array.h"
#include "mesher/volume/tetra/inters_tet_data.h"
#include "mesher/volume/tetra/near_grid.h"
#include "mesher/volume/tetra/pointer_set.h"
#include "mesher/volume/tetra/tetra_mesh_volume.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tessara::mesher {

/// A triangle as a tetrahedron is to be built on it: corners in growth order, clockwise seen from the side that grows,
/// so that (p1 - p0) x (p2 - p0) points away from the apex; edges (0,1), (1,2), (2,0). A corner of a look-ahead side
/// may be a point without a node.
struct GrowthTriangle {
    std::array<const MBE0*, 3> nodes{};
    std::array<Point3, 3> positions;
    std::array<const MBE1*, 3> edges{};
};

/// One of the four triangles into which the edge midpoints cut a face, with its centroid and unit normal toward the
/// growth side; `box` is where a failed face clears around it.
struct SubTriangle {
    std::array<Point3, 3> corners;
    Point3 centroid;
    Vector3 normal;
    Box box;
};

/// A fourth point for the current face: an interior candidate point, a front node (with its point), or the ideal point.
struct Candidate {
    MBPoint* point = nullptr;
    MBE0* node = nullptr;
};

/// The few items that last settled a test, the latest first. Where one is likely to settle the next test too, trying
/// these first spares the full search whenever one of them does.
template <class T>
class RecentFew {
public:
    static constexpr std::size_t kPlaces = 16;

    void clear() { items_.clear(); }
    const std::vector<T>& items() const { return items_; }
    /// Puts `item` first; the oldest falls off when every place is taken.
    void remember(T item) {
        if (items_.size() < kPlaces)
            items_.push_back(item);
        else
            items_.back() = item;
        std::rotate(items_.begin(), items_.end() - 1, items_.end());
    }
    /// Moves the item at `place` to the front.
    void promote(std::size_t place) {
        const auto at = items_.begin() + static_cast<std::ptrdiff_t>(place);
        std::rotate(items_.begin(), at, at + 1);
    }

private:
    std::vector<T> items_;
};

class Tetra {
public:
    explicit Tetra(const TetraInput& input);
    Tetra(const Tetra&) = delete;
    Tetra& operator=(const Tetra&) = delete;

    Status run();

private:
    // The run and the front.
    /// Sizes the lists that follow the front and gives the near faces' length, which also sizes the candidates.
    int reserveFrontLists();
    void reservePointLists(int frontLength);
    /// Takes the faces of the front one after another until none is left.
    Status advanceFront();
    /// Near the end of the fill, a front that keeps failing while it deletes more and more is thinned out and started
    /// again. `filled` is the share of the volume there, `most` the number of deleted tetrahedra that is too many.
    Status restartIfStalled(double filled, int most, bool& restarted);
    /// A fill that overshoots, or that has deleted too much, gets one fresh start; after any start it has failed.
    Status restartIfOvershot(double filled, int most, bool& restarted);
    Status clearAroundFailedFace();
    void printFillTime(std::int64_t started) const;
    Status popFrontFace();
    Status makeInternalPoints();
    Status searchFace(bool& found, Candidate& chosen);
    Status buildTet(const Candidate& chosen);
    Status restart(int restarts);
    Status thinAroundFront();
    Status checkLists() const;
    void deleteCandidatePoints();

    // The search for a point.
    Status getInterlPointList();
    Status getExterLists();
    void gatherAdjacentFront();
    Status getSortLists();
    Status findGoodPoint(bool& found, Candidate& chosen);
    bool isVisible(const Point3& x) const;
    Status sideFaceIsFree(const MBE0& a, const MBE0& b, const MBE0& c, const MBE1& edge, bool& free) const;
    /// The candidate's key, weighed with the best tetrahedra that could follow on its open sides; 0 when an open side
    /// has no point left free to build on, or when the rating falls below `limit`.
    Status rateCandidate(const Candidate& candidate, double key, double limit, double& rating);
    /// Rates every point in front of the side as the apex of a tetrahedron on it: those of at least the minimum quality
    /// go to `ahead`, and the best of them to `best` (-HUGE_VAL when none).
    Status rateBeyondSide(const GrowthTriangle& side, std::vector<std::pair<double, Candidate>>& ahead,
                          double& best) const;
    /// The quality of the best point of `ahead` that the front leaves free to build on the side, or the minimum quality
    /// when there is none.
    Status firstFreeBeyondSide(const GrowthTriangle& side, std::vector<std::pair<double, Candidate>>& ahead,
                               double& valid);
    /// Whether the tetrahedron of `base` and `apex` may be built as far as the front is concerned: the segment from the
    /// apex to `centre` crosses no near face and no near front edge passes through the tetrahedron.
    Status leavesFrontClear(const GrowthTriangle& base, const Candidate& apex, const Point3& centre, bool& clear);
    Status intersectsFront(const GrowthTriangle& base, const MBE0* apexNode, const Point3& apex, bool& hit);
    Status crossesNearFace(const MBE0* node, const Point3& a, const Point3& b, bool& crossed);
    /// Whether the segment crosses one of the near faces that blocked the latest probes of the pass; no answer when
    /// none of them does.
    Status crossesRecentBlocker(const MBE0* node, const Point3& a, const Point3& b, bool& crossed);
    /// Whether one of the near edges that passed through the latest tetrahedra tested in the pass, and that `isKept`
    /// keeps, passes through these pieces of the tetrahedron of `box`. `split` tells whether the pieces are split.
    template <class Keep>
    Status recentEdgeHits(const Box& box, Keep isKept, double height, bool& split, bool& hit);
    void keepNearBoxes();
    Status quality(const GrowthTriangle& base, const MBE0* apexNode, const Point3& apex, bool straightBase,
                   double& value) const;

    // A face that found no point.
    Status handleFailedFace();
    Status reseedAroundFace(bool model, int failures);
    /// The faces whose tetrahedra go: the front faces that meet a sub-triangle's box, and the face's own surroundings.
    Status gatherFacesToClear(const std::array<SubTriangle, 4>& subs, bool model, PointerList<MBE2>& clear) const;
    /// New candidate points on the sub-triangle's axis, evenly spaced in the span that no front face closes.
    Status seedAlongNormal(const SubTriangle& sub, bool model, const Box& around, int count);
    /// The heights along the sub-triangle's axis between which seeded points stay clear of the front faces that the
    /// axis meets; the span starts above the face for a model face and below it for one inside.
    Status freeSpanOnAxis(const SubTriangle& sub, bool model, const Box& around, double& lower, double& upper) const;

    /// Releases the tetrahedra of `ids`, each leaving a movable candidate point at `pointOf` of it. They are found
    /// again by id one by one, since a release can take others along.
    Status releaseLeavingPoints(const std::vector<std::int32_t>& ids, Point3 (*pointOf)(const MBE3&));
    template <class Tets>
    static std::vector<std::int32_t> idsOf(const Tets& tets) {
        std::vector<std::int32_t> ids;
        for (const MBE3* tet : tets)
            ids.push_back(tet->getId());
        return ids;
    }

    const TetraInput& in_;
    int trans_ = 2;
    int deletedTets_ = 0;
    int tetsMade_ = 0;

    // Stall control: the restarts so far, and the failed faces near the end of the fill while the share of deleted
    // tetrahedra grows, counted in a row and since the last restart.
    int restarts_ = 0;
    int stalledInRow_ = 0;
    int stalledSinceRestart_ = 0;
    double lastShare_ = 0.0;

    // The current face.
    MBE2* face_ = nullptr;
    std::int32_t faceId_ = -1;
    GrowthTriangle base_;
    std::array<Point3, 3> mids_;
    Point3 centroid_;
    bool straight_ = false;
    bool planar_ = false;
    std::array<Vector3, 4> planeNormals_; ///< of the middle sub-triangle, then at corners 0, 1, 2; toward growth
    std::array<double, 4> planeOffsets_{};
    double squaredEdgeSum_ = 0.0;
    double minQuality_ = 0.0;
    double threshold_ = 0.0;
    double tolerance_ = 0.0;
    bool alternative_ = false;
    Box faceBox_, searchBox_;
    MBPoint idealPoint_;

    // Per pass.
    PointerList<MBPoint> boxPoints_, inBoxPoints_, visiblePoints_, ratedPoints_;
    PointerList<MBE2> nearFaces_;
    PointerList<MBE0> nearNodes_, nodeCopy_, candidateNodes_;
    PointerList<MBE1> nearEdges_, keptEdges_;
    PointerSet faceSet_, nodeSet_, edgeSet_; ///< what the near lists hold
    /// The boxes of the near faces and edges, indexed once per pass; `probeFaces_` holds the faces that a segment's box
    /// meets.
    std::vector<Box> nearFaceBoxes_, nearEdgeBoxes_;
    NearGrid faceGrid_, edgeGrid_;
    std::vector<int> hits_;
    /// Most candidates of a face lie behind the same few walls: the near faces (by index) that last blocked a probe of
    /// this pass, and the near edges that last passed through a tested tetrahedron.
    RecentFew<int> recentBlockers_;
    RecentFew<MBE1*> recentEdges_;
    PointerList<MBE1> probeEdges_;
    PointerList<MBE2> probeFaces_;
    std::vector<Candidate> candidates_;
    std::vector<double> keys_;
    int idealIndex_ = -1;
    KeyedArray<int> sorted_;
    /// Per side of a candidate: the points beyond it, with the quality of the tetrahedron they would make there.
    std::array<std::vector<std::pair<double, Candidate>>, 3> lookAhead_;
    int fruitlessFailures_ = 0;
    IntersTetData pieces_; ///< of the candidate being tested, kept for its storage
};

} // namespace tessara::mesher
