// The advancing front behind `tetraMeshVolume`: one object per volume, on the caller's stack.
#pragma once

#include "mesher/entities/tet_quality.h"
#include "mesher/foundation/keyed_array.h"
#include "mesher/volume/tetra/inters_tet_data.h"
#include "mesher/volume/tetra/near_grid.h"
#include "mesher/volume/tetra/pointer_set.h"
#include "mesher/volume/tetra/tetra_mesh_volume.h"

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

/// A fourth point for the current face: an interior candidate point, a front node (with its point), or the ideal point.
struct Candidate {
    MBPoint* point = nullptr;
    MBE0* node = nullptr;
};

class Tetra {
public:
    explicit Tetra(const TetraInput& input);
    Tetra(const Tetra&) = delete;
    Tetra& operator=(const Tetra&) = delete;

    Status run();

private:
    // The run and the front.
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
    Status rateCandidate(const Candidate& candidate, double key, double limit, double& rating);
    Status intersectsFront(const GrowthTriangle& base, const MBE0* apexNode, const Point3& apex, bool& hit);
    Status crossesNearFace(const MBE0* node, const Point3& a, const Point3& b, bool& crossed);
    void keepNearBoxes();
    Status quality(const GrowthTriangle& base, const MBE0* apexNode, const Point3& apex, bool straightBase,
                   double& value) const;

    // A face that found no point.
    Status handleFailedFace();
    Status reseedAroundFace(bool model, int failures);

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
