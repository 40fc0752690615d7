#pragma once

#include "mesher/attributes/mb_point.h"
#include "mesher/attributes/mesh_att_data.h"
#include "mesher/entities/entity_list.h"
#include "mesher/entities/mbe.h"
#include "mesher/foundation/box.h"
#include "mesher/foundation/pointer_list.h"
#include "mesher/foundation/pooled.h"

#include <memory>

namespace tessara::mesher {

/// The shortest and the longest edge of a node, the first of equals; all zero and empty for a node without edges.
struct EdgeLengthRange {
    double minLength = 0.0;
    MBE1* minEdge = nullptr;
    double maxLength = 0.0;
    MBE1* maxEdge = nullptr;
    Box box; ///< holds the boxes of all the edges
};

/// A node of the mesh. It owns its point and lists its edges; triangles and tetrahedra are reached through those.
/// Every list it gives is in ascending id order, without repeats.
class MBE0 final : public RegisteredMBE<MBE0>, public Pooled<MBE0, Allocated::MBE0> {
public:
    /// A new node that owns `point`; null when a link fails.
    [[nodiscard]] static MBE0* init(std::unique_ptr<MBPoint> point, const Links& links = {});
    /// Clears the marks, and deletes the node if it has no edge and is deletable.
    Status release();
    bool isDeletable() const { return deletable_; }
    void setDeletable(bool on) { deletable_ = on; }

    MBPoint& getPoint() const { return *point_; }
    const Point3& getPosition() const { return point_->position(); }
    /// Makes the point of a node that is about to be deleted the caller's. Links that have yet to hear can still read
    /// it.
    void detachPoint() { ownsPoint_ = false; }

    // Neighbourhood.

    EntitySpan<MBE1> getMBE1List() const { return edges_; }
    NearList<MBE2> getMBE2List() const;
    NearList<MBE3> getMBE3List() const;
    /// The nodes at the other ends of the edges.
    NearList<MBE0> getNeighbourMBE0s() const;
    /// Null unless exactly one edge joins the two nodes.
    MBE1* findMBE1To(const MBE0& other) const;
    bool hasMBE1(MBE1& edge) const { return edges_.contains(&edge); }
    NearList<MBE1> unionMBE1s(const MBE0& other) const;
    /// The edges that join the two nodes.
    NearList<MBE1> commonMBE1s(const MBE0& other) const;
    /// Those of `edges` that end here; all of them when the node has no edge.
    NearList<MBE1> commonMBE1sWith(EntitySpan<MBE1> edges) const;
    EdgeLengthRange getEdgeLengthRange() const;

    int edgeCount() const { return static_cast<int>(edges_.size()); }
    int faceCount() const { return faceCount_; }
    int tetCount() const { return tetCount_; }
    /// The count of edges (1), triangles (2) or tetrahedra (3); 0 for any other dimension.
    int getAdjacencyCount(int dimension) const {
        return dimension == 1 ? edgeCount() : dimension == 2 ? faceCount() : dimension == 3 ? tetCount() : 0;
    }

    /// The model entities next above those the point lies on, each through its master: the edges of a vertex, the faces
    /// of an edge, and a face itself.
    Status collectAttributes(OrientedAttList& attributes) const;
    /// The ids of `collectAttributes`.
    Status collectTopoids(TopoidSet& topoids) const;

    // Cross references, kept by the higher entities.

    void addMBE1Xrf(MBE1& edge);
    /// Fails only when the node has no edge at all.
    Status subtractMBE1Xrf(MBE1& edge);
    void incrementAdjacencyCount(int dimension) { changeAdjacencyCount(dimension, 1); }
    void decrementAdjacencyCount(int dimension) { changeAdjacencyCount(dimension, -1); }

    // Changing the mesh.

    /// Hands every edge that does not end at `other` over to it, curved anew on its geometry, then releases this node.
    /// For meshes of edges: triangles are not rebuilt.
    Status replaceInMBE1s(MBE0& other);
    /// Merges this node into `kept`, which takes over its classifications and edges. Refused, with `merged` false, when
    /// two edges that would fall together share no model face. For meshes of edges.
    Status mergeInto(MBE0& kept, bool& merged);
    /// One attempt to move the node, within its curve, surface or volume, to where its worst element is better: its
    /// worst triangle in surface mode, else its worst tetrahedron. Moves shorter than the limit are not made.
    Status smooth(bool& moved, double minSquaredMove);
    /// Sets `trial` to where `smooth` would try the node.
    Status computeSmoothedPoint(MBPoint& trial);
    /// Sets `trial` to the mean of `nodes`, projected onto the entity that this node lies on.
    Status computeAveragedPoint(MBPoint& trial, const PointerList<MBE0>& nodes);
    /// Puts the node at `target` (`MBPoint::copyMatchingFrom`), refits its curved edges and refreshes all around.
    Status moveTo(const MBPoint& target, double minSquaredMove);

    // Marks of the meshing passes. Any change to an entity at the node clears all five.

    void clearMarks() { marks_ = {}; }
    /// Dealt with by edge defeaturing, or by the clean-up of the surface.
    bool isProcessed() const { return marks_.processedMark; }
    void setProcessedMark(bool on) { marks_.processedMark = on; }
    /// On the node queue of the volume post-processing.
    bool isQueued() const { return marks_.queuedMark; }
    void setQueuedMark(bool on) { marks_.queuedMark = on; }
    /// Seen by the current smoothing pass.
    bool isVisited() const { return marks_.visitedMark; }
    void setVisitedMark(bool on) { marks_.visitedMark = on; }
    /// Finished with by the face swapper.
    bool hasSwapperMark() const { return marks_.swapperMark; }
    void setSwapperMark(bool on) { marks_.swapperMark = on; }
    /// Collected by the passes that prepare the surface for the volume fill.
    bool hasFrontMark() const { return marks_.frontMark; }
    void setFrontMark(bool on) { marks_.frontMark = on; }

    /// The number of edges that the face swapper wants at the node, 0 when unset; -15 to 15, as only the low four bits
    /// of the magnitude are kept.
    int getTargetValence() const { return targetValence_; }
    void setTargetValence(int valence) { targetValence_ = static_cast<std::int8_t>(valence % 16); }
    /// The counter of the walk that orients the loops of a face; 0 to 63.
    int getLoopWalkCount() const { return loopWalkCount_; }
    void setLoopWalkCount(int count) { loopWalkCount_ = static_cast<std::uint8_t>(count & 63); }

    // The same flags by their numbers.
    bool getFlag16() const { return isProcessed(); }
    void setFlag16(bool on) { setProcessedMark(on); }
    bool getFlag18() const { return isQueued(); }
    void setFlag18(bool on) { setQueuedMark(on); }
    bool getFlag20() const { return hasSwapperMark(); }
    void setFlag20(bool on) { setSwapperMark(on); }
    int getBits22to27() const { return getLoopWalkCount(); }
    void setBits22to27(int count) { setLoopWalkCount(count); }

private:
    friend class RegisteredMBE<MBE0>;
    friend class MBE1;
    MBE0() = default;
    ~MBE0() {
        if (!ownsPoint_)
            static_cast<void>(point_.release());
    }

    void changeAdjacencyCount(int dimension, int change) {
        if (dimension == 2)
            faceCount_ += change;
        else if (dimension == 3)
            tetCount_ += change;
    }

    struct Marks {
        bool processedMark : 1 = false;
        bool queuedMark : 1 = false;
        bool visitedMark : 1 = false;
        bool swapperMark : 1 = false;
        bool frontMark : 1 = false;
    };

    std::unique_ptr<MBPoint> point_;
    std::int32_t faceCount_ = 0;
    std::int32_t tetCount_ = 0;
    bool ownsPoint_ = true;
    Marks marks_;
    bool deletable_ = true;
    std::int8_t targetValence_ = 0;
    std::uint8_t loopWalkCount_ = 0;
    SmallVector<MBE1*, 16> edges_;
};

} // namespace tessara::mesher
