// A candidate tetrahedron of the advancing front as straight pieces, so that its overlap with the front can be tested
// on flat faces.
#pragma once

#include "mesher/entities/mbe1.h"
#include "mesher/foundation/box.h"
#include "mesher/foundation/pointer_list.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace tessara::mesher {

/// The four corners, then the points of the six edges in the order of `MBE3::kEdgeNodes`, as indices into the points
/// of an `IntersTetData`; `IntersTetData::kNoPoint` for an edge that carries none and so counts as straight.
using SubTetRecord = std::array<int, 10>;

/// How a split makes the pieces of a record R. An entry v of 0 to 9 is R[v], `kNoPoint` stays, and -(m + 1) is the new
/// point m of the split, made once and shared by the pieces.
namespace split_tables {
using Row = std::array<int, 10>;
/// Across face j, whose three edge points all exist: its middle triangle and three corner triangles, each joined to the
/// opposite corner. The middle piece has no edge points.
extern const std::array<std::array<Row, 4>, 4> kByFace;
/// At the point of edge slot 4 + k: the two halves.
extern const std::array<std::array<Row, 2>, 6> kByEdge;
/// The new point m joins record positions a and b, a corner and the edge point opposite it, and lies on face `face`.
struct NewPoint {
    int a, b, face;
};
extern const std::array<NewPoint, 12> kNewPoints;
/// The record positions of each face: corners c0, c1, c2, then the points of (c0, c1), (c1, c2), (c2, c0).
extern const std::array<std::array<int, 6>, 4> kFacePositions;
} // namespace split_tables

/// The corners of one straight piece.
struct SubTet {
    std::array<const MBE0*, 4> nodes{}; ///< the candidate's node where the corner is one, else null
    std::array<Point3, 4> positions;
};

/// Whether an edge of `edges` passes through the piece, whose planes are pushed out by `-height`. An edge from a
/// corner of the piece enters it when its middle lies within the three planes that meet at that corner; any other is
/// tested along its length, a curved one as its two halves.
bool subTetHitsEdges(const SubTet& piece, const PointerList<MBE1>& edges, double height);
/// The index in `edges` of the first one that passes through the piece as `subTetHitsEdges` tells it, or -1.
int firstEdgeThrough(const SubTet& piece, const PointerList<MBE1>& edges, double height);

class IntersTetData {
public:
    static constexpr int kNoPoint = 10;
    /// The relative bulge of a face below which it gets no new point.
    static constexpr double kDefaultThreshold = 0.1;

    /// On the base (node 0, 1, 2 with their edges (0,1), (1,2), (2,0)) and the apex, which may not be a node yet. The
    /// box is extended by every point that the record holds.
    Status setUp(const std::array<const MBE0*, 3>& baseNodes, const std::array<Point3, 3>& basePositions,
                 const std::array<const MBE1*, 3>& baseEdges, const MBE0* apexNode, const Point3& apexPosition,
                 double threshold, Box& box);

    /// Splits until no piece has an edge point left. A straight record stays one piece.
    Status splitAll();
    Status splitByFace(int tet, int face);
    /// `slot` is 4 to 9.
    Status splitByEdge(int tet, int slot);
    /// The index of new point `m` for a split of `record`, or `kNoPoint` where the face is flat enough.
    Status makeSplitPoint(int m, const SubTetRecord& record, int& index);

    bool isStraight() const { return straight_; }
    int tetCount() const { return static_cast<int>(tets_.size()); }
    const SubTetRecord& record(int tet) const { return tets_[static_cast<std::size_t>(tet)]; }
    SubTet getSubTet(int tet) const;
    /// Null for `kNoPoint` and for an edge without a point.
    const Point3* point(int index) const;

private:
    void setUpRecord(const std::array<const MBE0*, 3>& baseNodes, const std::array<Point3, 3>& basePositions,
                     const std::array<const MBE1*, 3>& baseEdges, const MBE0* apexNode, const Point3& apexPosition,
                     double threshold);
    /// The first piece takes the place of the split one; the others follow the last.
    Status place(int tet, std::span<const SubTetRecord> pieces);
    static Status outOfMemory();
    static bool hasEdgePoints(const SubTetRecord& record);

    std::array<const MBE0*, 4> nodes_{};
    std::array<const MBE1*, 6> edges_{};
    std::vector<std::optional<Point3>> points_;
    std::vector<SubTetRecord> tets_;
    std::vector<bool> done_;
    bool straight_ = true;
    double threshold_ = kDefaultThreshold;
};

} // namespace tessara::mesher
