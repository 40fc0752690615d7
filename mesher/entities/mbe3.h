#pragma once

#include "mesher/entities/mbe2.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tessara::mesher {

/// The bad shapes that the dihedral angles of a tetrahedron reveal.
enum class FaceAngleClass {
    Ordinary = 0,
    Sliver = 1, ///< nearly flat at two opposite edges
    Cap = 2,    ///< one corner lies just above the inside of the opposite face
};

struct FaceAngles {
    FaceAngleClass kind = FaceAngleClass::Ordinary;
    int first = -1;  ///< sliver: one flat edge; cap: the corner
    int second = -1; ///< sliver: the other; cap: the face opposite the corner
};

/// A tetrahedron of the mesh; with the mid-side points of its edges, a 10-node element. Its corners are positively
/// oriented: (p1 - p0) x (p2 - p0) points toward p3.
class MBE3 final : public RegisteredMBE<MBE3>, public Pooled<MBE3, Allocated::MBE3> {
public:
    // The local numbering.

    static constexpr std::array<std::array<int, 2>, 6> kEdgeNodes{{{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}}};
    static constexpr std::array<std::array<int, 2>, 6> kEdgeFaces{{{0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 1}, {3, 2}}};
    /// The two corners off each edge, such that the edge's corners followed by these are positively oriented.
    static constexpr std::array<std::array<int, 2>, 6> kNodesOffEdge{{{2, 3}, {0, 3}, {1, 3}, {1, 2}, {2, 0}, {0, 1}}};
    static constexpr std::array<std::array<int, 2>, 3> kOppositeEdges{{{0, 5}, {1, 3}, {2, 4}}};
    /// The right-hand normal of each cycle points into the tetrahedron.
    static constexpr std::array<std::array<int, 3>, 4> kFaceNodes{{{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}}};
    static constexpr std::array<std::array<int, 3>, 4> kFaceEdges{{{0, 1, 2}, {3, 4, 0}, {4, 5, 1}, {5, 3, 2}}};
    /// Whether the face runs along each of `kFaceEdges` in the order of `kEdgeNodes`.
    static constexpr std::array<std::array<bool, 3>, 4> kFaceEdgeSenses{
        {{true, true, true}, {true, false, false}, {true, false, false}, {true, false, false}}};
    static constexpr std::array<int, 4> kFaceOppositeNode{2, 3, 1, 0};
    static constexpr std::array<int, 4> kNodeOppositeFace{3, 2, 0, 1};

    /// Makes a tetrahedron of the volume `topoid` on four nodes, with the edges and triangles that are missing:
    /// straight, and free to grow on both sides. Gives null, with the mesh as it was, when a side it needs is taken or
    /// may not grow, when its shape metric is not positive (see `EntityModes` for both checks), or when a link fails.
    [[nodiscard]] static MBE3* init(Topoid topoid, const std::array<MBE0*, 4>& corners, const LinkSets& links = {});

    /// Deletes the tetrahedron and releases its triangles, which may take edges and nodes with them.
    Status release();

    Topoid getTopoid() const { return topoid_; }

    // Corners, edges and faces in local order. An index of a corner or a face is clamped into 0..3.

    const std::array<MBE0*, 4>& getMBE0s() const { return nodes_; }
    const std::array<MBE1*, 6>& getMBE1s() const { return edges_; }
    const std::array<MBE2*, 4>& getMBE2s() const { return faces_; }
    MBE0* getMBE0(int i) const { return nodes_[clamped(i)]; }
    MBE1* getMBE1(int i) const { return edges_[static_cast<std::size_t>(i)]; }
    MBE2* getMBE2(int i) const { return faces_[clamped(i)]; }
    /// True when edge i runs in the order of `kEdgeNodes`.
    bool getEdgeSense(int i) const {
        return getMBE1(i)->getMBE0(0) == getMBE0(kEdgeNodes[static_cast<std::size_t>(i)][0]);
    }
    /// Face i is stored in the cycle of `kFaceNodes`, so that the tetrahedron lies on its side 0.
    bool isFaceAligned(int i) const { return i >= 0 && i < 4 && ((alignedFaces_ >> i) & 1); }
    bool hasMBE0(const MBE0& node) const { return findMBE0(node).has_value(); }
    std::optional<int> findMBE0(const MBE0& node) const { return indexOf(nodes_, node); }
    std::optional<int> findMBE1(const MBE1& edge) const { return indexOf(edges_, edge); }
    std::optional<int> findMBE2(const MBE2& face) const { return indexOf(faces_, face); }
    /// Null when `face` is not a face of the tetrahedron.
    MBE0* getOppositeMBE0(const MBE2& face) const {
        const auto i = findMBE2(face);
        return i ? getMBE0(kNodeOppositeFace[static_cast<std::size_t>(*i)]) : nullptr;
    }
    /// Null when `node` is not a corner.
    MBE2* getOppositeMBE2(const MBE0& node) const {
        const auto i = findMBE0(node);
        return i ? getMBE2(kFaceOppositeNode[static_cast<std::size_t>(*i)]) : nullptr;
    }

    // Geometry.

    /// All edges were straight when it was made and at every `updateShapeMetric` since.
    bool isStraightSided() const { return straightSided_; }
    void setStraightSided(bool on) { straightSided_ = on; }
    std::array<Point3, 4> getCornerPositions() const {
        return {nodes_[0]->getPosition(), nodes_[1]->getPosition(), nodes_[2]->getPosition(), nodes_[3]->getPosition()};
    }
    void copyCornerPositions(std::span<Point3, 4> positions) const {
        std::ranges::copy(getCornerPositions(), positions.begin());
    }
    std::array<const Point3*, 4> getCornerPositionPointers() const;
    /// The corners, then `MBE1::getMidPosition` of the edges, which is null for an edge without a point.
    std::array<const Point3*, 10> getNodePositionPointers() const;
    /// The corners, then `MBE1::getMidPoint` of the edges.
    Tet10 getNodePositions() const;
    /// The image of the reference element's centroid.
    Point3 getCentroid() const;
    /// Of the corners alone, and never negative.
    double getVolume() const;
    /// `sixTetVolume` of the corners: negative for an inverted tetrahedron.
    double getSixVolume() const;
    FaceAngles classifyByFaceAngles() const;
    FaceAngleClass hasFaceAnglePair() const { return classifyByFaceAngles().kind; }

    /// The shape metric as last stored, which is as a float: 20 for a regular tetrahedron, 0 or less for a bad one.
    double getMetric() const { return shapeMetric_; }
    void setMetric(double metric) { shapeMetric_ = static_cast<float>(metric); }
    /// Stores the metric. Under the strict shape check it then fails unless that is positive.
    Status computeShapeMetric();
    /// `computeShapeMetric`, after taking note of edges that have become curved.
    Status updateShapeMetric();

    const Box& getBox() const { return box_; }
    void updateBox();
    /// All that follows a change of shape but the metric: clears the improvement mark, and rebuilds the box from those
    /// of the faces between `BeforeMove` and `AfterMove`.
    Status refreshAfterMove();

    /// Offered to the improvement queue in this round, and unchanged since.
    bool getImprovementMark() const { return improvementMark_; }
    void setImprovementMark(bool on) { improvementMark_ = on; }
    void clearImprovementMark() { improvementMark_ = false; }

    /// Replaces the tetrahedron by four around a new node at `point`, in the volume `topoid`.
    Status splitAtPoint(Topoid topoid, Point3 point, const LinkSets& links);
    /// Writes the element to "mbe3.dat".
    Status dumpToFile() const;

private:
    friend class RegisteredMBE<MBE3>;
    MBE3() = default;
    ~MBE3() = default;

    static std::size_t clamped(int i) { return static_cast<std::size_t>(std::clamp(i, 0, 3)); }

    template <class Entity, std::size_t N>
    static std::optional<int> indexOf(const std::array<Entity*, N>& entities, const Entity& entity) {
        for (std::size_t i = 0; i < N; ++i)
            if (entities[i] == &entity)
                return static_cast<int>(i);
        return std::nullopt;
    }

    Status attachEdges(const Links& edgeLinks);
    Status attachFaces(const Links& faceLinks, bool& againstGrowth);
    Status build(const LinkSets& links);
    /// Takes back an `init` that has failed at any point; the edges and triangles stay.
    void discard();
    void uncountAtNodesAndEdges();

    std::uint8_t alignedFaces_ = 0;
    bool straightSided_ = true;
    bool improvementMark_ = false;
    float shapeMetric_ = 0.0f;
    Topoid topoid_ = 0;
    std::array<MBE0*, 4> nodes_{};
    std::array<MBE1*, 6> edges_{};
    std::array<MBE2*, 4> faces_{};
    Box box_;
};

inline bool getStrictShapeCheck() {
    return entityModes.strictShapeCheck;
}

inline void setStrictShapeCheck(bool on) {
    entityModes.strictShapeCheck = on;
}

} // namespace tessara::mesher
