#pragma once

#include "mesher/entities/mbe1.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tessara::mesher {

/// Where an edge lies in a triangle.
struct EdgeInTriangle {
    int index = 0;
    bool sense = false;
};

/// The outcome of `MBE2::splitIntoFour`.
struct SplitQuarters {
    bool done = false;
    std::array<MBE2*, 3> atCorner{};
    MBE2* middle = nullptr;
};

/// A triangle of the mesh. Edge i joins corners i and i + 1. Side 0 is the side that the right-hand normal of the
/// corner order points to; each side holds at most one tetrahedron.
class MBE2 final : public RegisteredMBE<MBE2>, public Pooled<MBE2, Allocated::MBE2> {
public:
    /// Makes a triangle on three nodes, with the edges that are missing: curved on the surface when `topoid` is a face
    /// and `planar` is false, else straight. The triangle is deletable, not on a model face, and may grow on neither
    /// side. After a failure it gives null and the mesh is as it was.
    [[nodiscard]] static MBE2* init(Topoid topoid, bool planar, const std::array<MBE0*, 3>& corners,
                                    const LinkSets& links = {});
    /// The same on three edges that run head to tail.
    [[nodiscard]] static MBE2* initFromMBE1s(Topoid topoid, bool planar, const std::array<OrientedEdge, 3>& edges,
                                             const Links& links = {});

    /// Deletes the triangle and releases its edges, unless it has a tetrahedron, is on a model face or is not
    /// deletable. A triangle that stays loses its transient flags, as do its edges and corners.
    Status release();

    /// The model face or volume that the triangle lies in.
    Topoid getTopoid() const { return topoid_; }
    void setTopoid(Topoid topoid) { topoid_ = topoid; }

    // Corners and edges. An index is clamped into 0..2.

    const std::array<MBE0*, 3>& getMBE0s() const { return nodes_; }
    const std::array<MBE1*, 3>& getMBE1s() const { return edges_; }
    MBE0* getMBE0(int i) const { return nodes_[clamped(i)]; }
    MBE1* getMBE1(int i) const { return edges_[clamped(i)]; }
    /// True when edge i runs from corner i to the next.
    bool getEdgeSense(int i) const { return (flags_.edgeSenses >> clamped(i)) & 1; }
    std::array<OrientedEdge, 3> getOrientedEdges() const {
        return {{{edges_[0], getEdgeSense(0)}, {edges_[1], getEdgeSense(1)}, {edges_[2], getEdgeSense(2)}}};
    }
    bool hasMBE0(const MBE0& node) const { return nodes_[0] == &node || nodes_[1] == &node || nodes_[2] == &node; }
    bool hasMBE1(const MBE1& edge) const { return edges_[0] == &edge || edges_[1] == &edge || edges_[2] == &edge; }
    std::optional<int> findMBE0(const MBE0& node) const {
        for (int i = 0; i < 3; ++i)
            if (getMBE0(i) == &node)
                return i;
        return std::nullopt;
    }
    std::optional<EdgeInTriangle> findMBE1(const MBE1& edge) const {
        for (int i = 0; i < 3; ++i)
            if (getMBE1(i) == &edge)
                return EdgeInTriangle{i, getEdgeSense(i)};
        return std::nullopt;
    }
    /// The corner that is not on `edge`; null when that is not an edge of the triangle.
    MBE0* getOppositeMBE0(const MBE1& edge) const {
        const auto place = findMBE1(edge);
        return place ? getMBE0((place->index + 2) % 3) : nullptr;
    }
    /// The edge that does not touch `node`; null when that is not a corner.
    MBE1* getOppositeMBE1(const MBE0& node) const {
        const auto corner = findMBE0(node);
        return corner ? getMBE1((*corner + 1) % 3) : nullptr;
    }

    /// The first other triangle on the edge opposite `node`, or null.
    MBE2* getNeighbourAfterMBE0(const MBE0& node) const;
    /// The triangle of lowest id that shares an edge with this one (or is this one) and has the corner `node`, or null.
    MBE2* findNearMBE2WithMBE0(const MBE0& node) const;

    // Tetrahedra.

    /// By side; null where there is none.
    const std::array<MBE3*, 2>& getMBE3s() const { return tets_; }
    int tetCount() const { return (tets_[0] != nullptr) + (tets_[1] != nullptr); }
    bool hasMBE3(const MBE3& tet) const { return tets_[0] == &tet || tets_[1] == &tet; }
    /// The tetrahedron across the triangle from `tet`, which must be one of the two; null when there is none.
    MBE3* otherMBE3(const MBE3& tet) const { return tets_[tets_[0] == &tet]; }
    /// A tetrahedron of both triangles, or null.
    MBE3* getCommonMBE3(const MBE2& other) const;
    /// The tetrahedra of either triangle, ascending, each once.
    NearList<MBE3> gatherMBE3sOfPair(const MBE2& other) const;
    /// By side, the fourth corner of the tetrahedron; null where there is none.
    std::array<MBE0*, 2> getApexMBE0s() const;

    /// A tetrahedron may be put on that side. Sides other than 0 and 1 read false and cannot be set.
    bool canGrowOnSide(int side) const { return side == 0 ? flags_.growSide0 : side == 1 && flags_.growSide1; }
    void setGrowOnSide(int side, bool on) {
        if (side == 0)
            flags_.growSide0 = on;
        else if (side == 1)
            flags_.growSide1 = on;
    }
    /// That side may grow and is still empty.
    bool isSideFree(int side) const { return canGrowOnSide(side) && !tets_[side != 0]; }
    bool canTakeMBE3() const { return isSideFree(0) || isSideFree(1); }

    /// Puts `tet` on a side. Refuses, leaving the side as it was, when it is taken, or when it may not grow and the
    /// growth check is strict; with the check off, `noGrowth` says so instead.
    Status addMBE3Xrf(int side, MBE3& tet, bool& noGrowth);
    Status subtractMBE3Xrf(MBE3& tet);

    // Geometry.

    /// Planar, with three straight edges.
    bool isStraightSided() const { return isPlanar() && hasStraightEdges(); }
    bool hasStraightEdges() const {
        return edges_[0]->isStraight() && edges_[1]->isStraight() && edges_[2]->isStraight();
    }
    std::array<Point3, 3> getCornerPositions() const {
        return {nodes_[0]->getPosition(), nodes_[1]->getPosition(), nodes_[2]->getPosition()};
    }
    void copyCornerPositions(std::span<Point3, 3> positions) const {
        std::ranges::copy(getCornerPositions(), positions.begin());
    }
    std::array<const Point3*, 3> getCornerPositionPointers() const {
        return {&nodes_[0]->getPosition(), &nodes_[1]->getPosition(), &nodes_[2]->getPosition()};
    }
    /// The corners, then `MBE1::getMidPosition` of the edges, which is null for an edge without a point.
    std::array<const Point3*, 6> getSixPositions() const;
    /// The corners, then `MBE1::getMidPoint` of the edges.
    Tri6 getNodePositions() const;
    /// Of the corners when straight-sided, else of the mid-side points.
    Point3 getCentroid() const;
    /// The unit normal toward a side: of the corners when straight-sided, else of the mid-side points. Fails when those
    /// are collinear.
    Status getNormal(int side, Vector3& normal) const;
    Status getOrientedNormal(bool side0, Vector3& normal) const { return getNormal(side0 ? 0 : 1, normal); }
    /// Of the 6-node triangle; where it folds over it counts negatively.
    double getArea() const;
    /// `getArea`, kept as a float until `clearCachedArea`.
    double cachedArea() const;
    void clearCachedArea() { area_ = 0.0f; }
    double getCornerArea() const;
    /// The largest distance of a mid-side point from the plane of the corners, over the chord of its edge.
    double getMaxRelativeBulge() const;
    /// The largest distance of a mid-side point from the middle of its chord.
    double getMaxMidPointOffset() const;

    /// `triQuality` when all edges are straight, else `quadTriQuality`, whose scale is half that.
    double computeQuality() const;
    /// As last stored, which is as a float.
    double getQuality() const { return quality_; }
    void setQuality(double quality) { quality_ = static_cast<float>(quality); }
    /// Computes, stores and gives the quality.
    double updateQuality();
    /// The sort key that the metric mode chooses.
    double getMetric() const;

    const Box& getBox() const { return box_; }
    void buildBox();
    /// 0 inside the box.
    double boxSquaredDistance(const Point3& point) const { return box_.squaredDistance(point); }
    /// All that follows a change of shape but the quality: drops the cached area and the transient flags, rebuilds the
    /// box between `BeforeMove` and `AfterMove`, and marks the mesh of the model entity as changed.
    Status refreshAfterMove();
    /// Relaxes the curved edges, and takes that back for one that is left with a very poor triangle. Does nothing when
    /// an edge has a tetrahedron.
    Status relaxEdgeMidPoints();

    // Changing the mesh. An operation that succeeds in changing it deletes this triangle.

    /// Replaces the two tetrahedra by three around the segment between their apexes, when those are no worse.
    Status swapTwoToThree(Topoid volume, TetQualityMode qualityMode, const LinkSets& links);
    /// Splits the triangle and each of its tetrahedra in three at `point`, projected first on a model face.
    Status splitAtPoint(Point3 point, const LinkSets& links);
    /// Splits the three edges, and so the neighbours, at their middles. Not done when the triangle has a tetrahedron.
    /// The two flags are those of `SplitOptions`.
    Status splitIntoFour(bool linkAllFaces, bool updateFaceLists, const LinkSets& links, SplitQuarters& quarters);

    // Flags.

    /// Part of the mesh of a model face; a release keeps it.
    bool isOnModelFace() const { return flags_.onModelFace; }
    void setOnModelFace(bool on) { flags_.onModelFace = on; }
    bool isDeletable() const { return flags_.deletable; }
    void setDeletable(bool on) { flags_.deletable = on; }
    /// Follows no curved surface; in linear mode no triangle does.
    bool isPlanar() const { return flags_.planar || entityModes.linearFaces; }
    /// The triangle's own flag, whatever the mode.
    bool isFlaggedPlanar() const { return flags_.planar; }
    void setPlanar(bool on) { flags_.planar = on; }
    /// How often the advancing front has set out to build on the triangle, modulo 16.
    int getCounter() const { return counter_; }
    void setCounter(int count) { counter_ = static_cast<std::uint8_t>(count & 15); }

    // Transient flags: marks of the meshing passes, cleared by any change at the triangle.

    void clearTransientFlags() { marks_ = {}; }
    /// The second of the passes that prepare the surface for the volume fill skips it (flag 12).
    bool isProcessed() const { return marks_.processed; }
    void setProcessedMark(bool on) { marks_.processed = on; }
    /// On the face queue of the volume post-processing (flag 13).
    bool isQueued() const { return marks_.queued; }
    void setQueuedMark(bool on) { marks_.queued = on; }
    /// Finished with by the face swapper (flag 14).
    bool isSwapperDone() const { return marks_.swapperDone; }
    void setSwapperDone(bool on) { marks_.swapperDone = on; }
    /// Becomes the processed mark when those passes end (flag 15).
    bool hasFrontMark() const { return marks_.front; }
    void setFrontMark(bool on) { marks_.front = on; }

    // Switches of the class; see `EntityModes`.

    static void setLinearMode(bool on) { entityModes.linearFaces = on; }
    static void setMetricMode(MetricMode mode) { entityModes.metricMode = mode; }
    static bool isStrictGrowthCheck() { return entityModes.strictGrowthCheck; }

    // The same flags by their numbers.
    bool isFlag7() const { return isDeletable(); }
    void setFlag13(bool on) { setQueuedMark(on); }
    void setFlag14(bool on) { setSwapperDone(on); }

private:
    friend class RegisteredMBE<MBE2>;
    friend class MBE;
    friend class MBE3;
    MBE2() = default;
    ~MBE2() = default;

    static std::size_t clamped(int i) { return static_cast<std::size_t>(std::clamp(i, 0, 2)); }

    /// Registers a triangle, wires it to its corners and edges, and announces it; null when a link fails.
    static MBE2* assemble(Topoid topoid, bool planar, const std::array<MBE0*, 3>& corners,
                          const std::array<OrientedEdge, 3>& edges, const Links& links);
    /// Takes back the `init` of a triangle without tetrahedra; its edges stay.
    void discard();
    void uncountAtNodes();
    /// Leaves its corners and edges, and destroys itself.
    void dismantle();

    struct Flags {
        std::uint8_t edgeSenses : 3 = 0;
        bool onModelFace : 1 = false;
        bool growSide0 : 1 = false;
        bool growSide1 : 1 = false;
        bool planar : 1 = false;
        bool deletable : 1 = true;
    };
    struct Marks {
        bool processed : 1 = false;
        bool queued : 1 = false;
        bool swapperDone : 1 = false;
        bool front : 1 = false;
    };

    Flags flags_;
    Marks marks_;
    std::uint8_t counter_ = 0;
    Topoid topoid_ = 0;
    float quality_ = 0.0f;
    mutable float area_ = 0.0f;
    std::array<MBE0*, 3> nodes_{};
    std::array<MBE1*, 3> edges_{};
    std::array<MBE3*, 2> tets_{};
    Box box_;
};

/// A triangle, and whether it has the orientation that was asked for.
struct OrientedFace {
    MBE2* face = nullptr;
    bool consistent = true;
};

/// The one triangle that three edges bound; `face` is null when there is none, or more than one.
OrientedFace findMBE2ByMBE1s(const std::array<OrientedEdge, 3>& edges);
/// The triangle with these corners, or null; of two that coincide, the one in which `b` follows `a`. Fails when two
/// edges join the same corners.
Status findMBE2ByMBE0s(const MBE0& a, const MBE0& b, const MBE0& c, MBE2*& face);

} // namespace tessara::mesher
