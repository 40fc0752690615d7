#pragma once

#include "mesher/entities/mbe0.h"
#include "mesher/entities/shape_measures.h"

#include <array>
#include <optional>

namespace tessara::mesher {

/// An edge as something runs along it: `sense` is true from end 0 to end 1.
struct OrientedEdge {
    MBE1* edge = nullptr;
    bool sense = false;
};

/// How far the box of an edge, triangle or tetrahedron reaches past what it holds, over half its diagonal.
inline constexpr double kEntityBoxMargin = 0.025;

/// The tetrahedra around an edge. `tets[i]` lies between `nodes[i]` and `nodes[i + 1]`, cyclically, and has the
/// orientation of (end 0, end 1, nodes[i], nodes[i + 1]). Both lists are empty unless the ring is closed.
struct TetRing {
    bool closed = false;
    SmallVector<MBE0*, 16> nodes;
    SmallVector<MBE3*, 16> tets;
};

/// The middle of an edge and the direction in which the edge passes it.
struct MidPointTangent {
    MBPoint* point = nullptr; ///< null for a straight edge
    Point3 position;
    Vector3 direction; ///< of unit length
};

/// What a split does about links and about the triangle lists of the model's attributes.
struct SplitOptions {
    Topoid linkTopoid = 0;        ///< the pieces of a triangle of this entity get the links
    bool linkAllFaces = false;    ///< so do those of any other
    bool updateFaceLists = false; ///< update the attribute's list even when the triangle's entity is not a face
};

/// The outcome of an edge split. Both halves keep the direction of the edge.
struct SplitHalves {
    MBE1* first = nullptr;  ///< from the old end 0 to the new node
    MBE1* second = nullptr; ///< from the new node to the old end 1
};

/// An edge of the mesh, directed from end 0 to end 1. It lists its triangles, counts its tetrahedra, and carries the
/// mid-side point of the quadratic elements: a straight edge uses the middle of its chord, a curved one owns a point.
class MBE1 final : public RegisteredMBE<MBE1>, public Pooled<MBE1, Allocated::MBE1> {
public:
    // Each of these makes an edge on the model entity `topoid`. After a failure they give null and the ends stay.

    [[nodiscard]] static MBE1* initStraight(Topoid topoid, MBE0& end0, MBE0& end1, const Links& links = {});
    /// Curved through `midPoint`, whose prime record then names the entity; straight when that is null.
    [[nodiscard]] static MBE1* initWithMidPoint(Topoid topoid, MBE0& end0, MBE0& end1,
                                                std::unique_ptr<MBPoint> midPoint, const Links& links = {});
    /// Unless `straight`, curved through a point of the model edge.
    [[nodiscard]] static MBE1* initOnCurve(Topoid topoid, bool straight, MBE0& end0, MBE0& end1, double t,
                                           const Point3& position, const Links& links = {});
    /// Unless `straight`, curved through a point of the model face.
    [[nodiscard]] static MBE1* initOnSurface(Topoid topoid, bool straight, MBE0& end0, MBE0& end1, const Uv& uv,
                                             const Point3& position, const Links& links = {});
    /// Unless `straight`, curved through the point halfway between the ends on the entity's geometry.
    [[nodiscard]] static MBE1* initWithGeometricMidPoint(Topoid topoid, bool straight, MBE0& end0, MBE0& end1,
                                                         const Links& links = {});

    /// Deletes the edge and releases its ends, unless it has a triangle, is on the model, is near a crease or is not
    /// deletable. An edge that stays loses its transient flags, and its ends their marks.
    Status release();

    // Ends.

    const std::array<MBE0*, 2>& getMBE0s() const { return ends_; }
    MBE0* getMBE0(int i) const { return ends_[i > 0]; }
    /// (end 0, end 1) for a true sense, else the reverse.
    std::array<MBE0*, 2> getOrderedMBE0s(bool sense) const { return {ends_[!sense], ends_[sense]}; }
    /// `end` must be one of the two.
    MBE0* otherEnd(const MBE0& end) const { return ends_[ends_[0] == &end]; }
    bool hasEnd(const MBE0& node) const { return ends_[0] == &node || ends_[1] == &node; }
    std::optional<int> findEnd(const MBE0& node) const {
        return hasEnd(node) ? std::optional<int>(ends_[0] == &node ? 0 : 1) : std::nullopt;
    }
    /// True when the edge runs from `a` to `b`, false for the reverse; fails when these are not its ends.
    Status getSense(const MBE0& a, const MBE0& b, bool& sense) const;
    std::array<Point3, 2> getEndPositions() const { return {ends_[0]->getPosition(), ends_[1]->getPosition()}; }
    /// Moves one end from `from` to `to`, with the cross references of both. Nothing is refreshed or released.
    Status replaceEnd(MBE0& from, MBE0& to);

    // Geometry. In linear mode every edge answers as a straight one.

    bool isStraight() const { return flags_.straight || entityModes.linearEdges; }
    /// The edge's own flag, whatever the mode.
    bool isFlaggedStraight() const { return flags_.straight; }
    void setStraight(bool on) { flags_.straight = on; }
    /// An edge that has been straightened keeps its point, on the middle of the chord.
    bool ownsMidPoint() const { return midPoint_ != nullptr; }
    /// The owned point whatever the mode, or null.
    MBPoint* getOwnedMidPoint() const { return midPoint_.get(); }
    /// The owned point; null without one and in linear mode.
    MBPoint* getMidMBPoint() const { return entityModes.linearEdges ? nullptr : midPoint_.get(); }
    /// The position of `getMidMBPoint`, or null.
    const Point3* getMidPosition() const { return getMidMBPoint() ? &midPoint_->position() : nullptr; }
    /// Where the mid-side node is.
    Point3 getMidPoint() const { return isStraight() || !midPoint_ ? getChordMidPoint() : midPoint_->position(); }
    Point3 getChordMidPoint() const { return ends_[0]->getPosition().midpoint(ends_[1]->getPosition()); }
    /// The model entity that the edge lies on; 0 when its point has no prime record.
    Topoid getTopoid() const { return midPoint_ ? midPoint_->getPrimeTopoid() : topoid_; }
    /// The topoids of all records of the owned point; without one, `getTopoid`.
    TopoidSet getClassifiedTopoids() const;
    /// The length from end to mid-side point to end, as last computed.
    double getLength() const {
        return entityModes.linearEdges && (midPoint_ || !flags_.straight) ? getChordLength() : length_;
    }
    double getChordLength() const { return ends_[0]->getPosition().distance(ends_[1]->getPosition()); }
    const Box& getBox() const { return box_; }
    /// `midPointDeviation` of the edge: 1 when straight, less the more it is bent or lopsided.
    double getMidPointDistortion() const;
    /// The order of the front: length times distortion, halved near a crease.
    double sortMetric() const;
    /// The unit vector along the chord, away from end `end`.
    Status getEndDirection(int end, Vector3& direction) const;
    /// The tangent points from end 0 toward end 1, or the other way when `reversed`.
    Status getMidPointTangent(bool reversed, MidPointTangent& tangent) const;

    /// Gives the edge a new, movable, unclassified point. The straight flag is left alone.
    MBPoint& createMidPoint();
    /// Makes `point` the owned point. The straight flag is left alone and nothing is refreshed.
    void adoptMidPoint(std::unique_ptr<MBPoint> point) { midPoint_ = std::move(point); }
    void computeLength();
    void buildBox();
    /// To be called after an end or the mid-side point has moved: refreshes length and box, and, as far as the update
    /// options say, the quality and box of the triangles and tetrahedra. Clears the marks all around.
    Status updateGeometry();
    /// Makes the edge straight. On one that is straight already it does nothing, not even `updateGeometry`.
    Status refreshMidPoint();
    /// Moves the mid-side point a quarter of the way to the middle of the chord, off the geometry, and refreshes.
    Status relaxMidPoint();
    /// Relaxes until the distortion reaches its limit. Fails when the ends coincide.
    Status relaxUntilAcceptable();
    /// Puts the mid-side point at a point of a surface and refreshes; an edge without a point gets one and is curved.
    Status setMidPointOnSurface(const Point3& position, Topoid topoid, const Uv& uv);
    /// Moves the point of a curved edge to `position` with the parameters of `record`. If that takes it across the
    /// chord, it is projected again from the side it was on. Nothing is refreshed.
    Status moveMidPoint(const GeomPoint& record, const Point3& position);
    /// Places the point of a curved edge anew after an end has moved, on the same side of the chord.
    Status refitMidPoint();
    /// The middle of the edge as a new point, classified as the edge is.
    Status newMidMBPoint(std::unique_ptr<MBPoint>& point);

    // Triangles and tetrahedra. Lists are in ascending id order.

    EntitySpan<MBE2> getMBE2List() const { return faces_; }
    NearList<MBE3> getMBE3List() const;
    /// The triangles of both edges.
    NearList<MBE2> intersectMBE2Lists(const MBE1& other) const;
    int faceCount() const { return static_cast<int>(faces_.size()); }
    int tetCount() const { return tetCount_; }
    /// The count of triangles (2) or tetrahedra (3); 0 for any other dimension.
    int getAdjacencyCount(int dimension) const { return dimension == 2 ? faceCount() : dimension == 3 ? tetCount_ : 0; }
    /// Walks round the edge from side 0 of its first triangle. An open ring is no failure.
    Status getTetRing(TetRing& ring) const;

    void addMBE2Xrf(MBE2& face);
    /// Fails only when the edge has no triangle at all.
    Status subtractMBE2Xrf(MBE2& face);
    void incrementTetCount() { ++tetCount_; }
    void decrementTetCount() { --tetCount_; }

    // The model.

    /// The model faces that the edge lies in or, on a model edge, between; each through its master.
    Status collectAttributes(OrientedAttList& attributes) const;
    /// The ids of `collectAttributes`.
    Status collectTopoids(TopoidSet& topoids) const;
    /// The model edges that the edge lies on.
    Status collectModelEdgeAttributes(OrientedAttList& attributes) const;

    // Changing the mesh. An operation that succeeds in changing it deletes this edge.

    /// Splits the edge, its triangles and its tetrahedra in two at the mid-side point.
    Status split(const SplitOptions& options, const LinkSets& links, SplitHalves& halves);
    /// The same at `point`, projected onto the edge's model entity.
    Status splitAtPoint(Point3 point, const SplitOptions& options, const LinkSets& links, SplitHalves& halves);
    /// The same at `position`, taken as it is.
    Status splitAtPosition(Point3 position, const SplitOptions& options, const LinkSets& links, SplitHalves& halves);
    /// Whether splitting this edge of a surface mesh would leave acceptable 6-node triangles. True for an edge without
    /// triangles; false for one with one, or more than two. Fails on an edge with tetrahedra.
    Status checkQuadFaceQuality(bool& acceptable);
    /// Merges this edge into `kept`, which is to join the same nodes; `reversed` when they run opposite ways.
    Status mergeInto(MBE1& kept, bool reversed);
    /// In a mesh of edges: merges one end into the other, unless that would join faces that oppose each other, or lay
    /// onto one another two edges that lie further apart than `tolerance`, as the halves of a round hole wider than it.
    Status collapseShortEdge(bool& collapsed, double tolerance);
    /// Collapses an edge with two triangles and rebuilds the triangles around the end that goes. Those of the model
    /// face `face`, or all when `linkAlways`, get `faceLinks`. A refusal changes nothing and is no failure.
    Status collapseInFace(Topoid face, bool linkAlways, const Links& faceLinks, bool& done);
    /// Replaces the three tetrahedra around an interior edge by two, or the four by four others, when those are no
    /// worse. Whether it did shows in `findById`. `qualityMode` is that of `tetQuality`.
    Status removeInteriorEdge(Topoid volume, TetQualityMode qualityMode, const LinkSets& links);
    Status removeInThreeTetRing(const TetRing& ring, Topoid volume, TetQualityMode qualityMode, const LinkSets& links);
    Status removeInFourTetRing(const TetRing& ring, Topoid volume, TetQualityMode qualityMode, const LinkSets& links);

    // What keeps an edge from being deleted.

    /// On the boundary of the model: on a model edge or inside a model face. Use `getTopoid` to learn which.
    bool isOnModelEdge() const { return flags_.onModel; }
    void setOnModelEdge(bool on) { flags_.onModel = on; }
    bool isDeletable() const { return flags_.deletable; }
    void setDeletable(bool on) { flags_.deletable = on; }
    /// Runs along a crease of a NURBS surface; swaps and removals leave it alone.
    bool isNearCrease() const { return flags_.nearCrease; }
    void setNearCrease(bool on) { flags_.nearCrease = on; }

    // The front of the surface triangulator. Side 0 is that of a triangle which runs along the edge, side 1 that of one
    // which runs against it; any other side reads false and cannot be set.

    /// The face being meshed lies on that side.
    bool isSideOpen(int side) const { return flags_.openSides & sideBit(side); }
    void setSideOpen(int side, bool on) { flags_.openSides = withSide(flags_.openSides, side, on); }
    /// A triangle has been built on that side.
    bool isSideFilled(int side) const { return flags_.filledSides & sideBit(side); }
    void setSideFilled(int side, bool on) { flags_.filledSides = withSide(flags_.filledSides, side, on); }
    bool needsTriangleOn(int side) const { return isSideOpen(side) && !isSideFilled(side); }
    bool isOnFront() const { return needsTriangleOn(0) || needsTriangleOn(1); }
    /// The triangulator's split level; -15 to 15, as only the low four bits of the magnitude are kept.
    int getSignedCount() const { return signedCount_; }
    void setSignedCount(int count) { signedCount_ = static_cast<std::int8_t>(count % 16); }

    // History, which the halves of a split inherit (but for `isFromMasterEdge`).

    /// Another edge was merged into this one; its point has records for the entities of both.
    bool isMerged() const { return flags_.merged; }
    void setMerged(bool on) { flags_.merged = on; }
    /// In that merge a record had the side code `Cancelled`.
    bool hasMergedSide() const { return flags_.mergedSide; }
    void setMergedSide(bool on) { flags_.mergedSide = on; }
    /// A node merge moved an end by more than a tenth of the length.
    bool hasMovedEnd() const { return flags_.endMoved; }
    void setEndMoved(bool on) { flags_.endMoved = on; }
    /// Made by edge meshing for a model edge that is meshed through its master.
    bool isFromMasterEdge() const { return flags_.fromMasterEdge; }
    void setFromMasterEdge(bool on) { flags_.fromMasterEdge = on; }

    // Transient flags: marks of the meshing passes, cleared by any change at the edge.

    void clearTransientFlags() { marks_ = {}; }
    /// Passed by a walk along a face boundary, or by the clean-up of the surface (flag 20).
    bool hasWalkMark() const { return marks_.walk; }
    void setWalkMark(bool on) { marks_.walk = on; }
    /// Of the volume post-processing (flag 24).
    bool hasPostProcessingMark() const { return marks_.postProcessing; }
    void setPostProcessingMark(bool on) { marks_.postProcessing = on; }
    /// Finished with by the face swapper (flag 25).
    bool isSwapperDone() const { return marks_.swapperDone; }
    void setSwapperDone(bool on) { marks_.swapperDone = on; }
    /// Becomes the walk mark when the passes that prepare the surface for the volume fill end (flag 26).
    bool hasFrontMark() const { return marks_.front; }
    void setFrontMark(bool on) { marks_.front = on; }
    /// Examined by the first of those passes (flag 28).
    bool hasCheckedMark() const { return marks_.checked; }
    void setCheckedMark(bool on) { marks_.checked = on; }

    // Switches of the class; see `EntityModes`.

    static bool getLinearMode() { return entityModes.linearEdges; }
    static void setLinearMode(bool on) { entityModes.linearEdges = on; }
    static bool getUpdateFacesOption() { return entityModes.updateFaces; }
    static void setUpdateFacesOption(bool on) { entityModes.updateFaces = on; }
    static bool getUpdateTetsOption() { return entityModes.updateTets; }
    static void setUpdateTetsOption(bool on) { entityModes.updateTets = on; }

    // The same flags by their letters and numbers.
    bool hasSideFlagA(int side) const { return isSideOpen(side); }
    void setSideFlagA(int side, bool on) { setSideOpen(side, on); }
    bool hasSideFlagB(int side) const { return isSideFilled(side); }
    void setSideFlagB(int side, bool on) { setSideFilled(side, on); }
    bool hasSideAWithoutB() const { return isOnFront(); }
    bool getFlagBit16() const { return isMerged(); }
    void setFlagBit16(bool on) { setMerged(on); }
    bool getFlagBit18() const { return hasMovedEnd(); }
    void setFlagBit18(bool on) { setEndMoved(on); }
    bool getFlagBit19() const { return isFromMasterEdge(); }
    void setFlagBit19(bool on) { setFromMasterEdge(on); }
    bool getFlagBit20() const { return hasWalkMark(); }
    void setFlagBit20(bool on) { setWalkMark(on); }
    bool getFlagBit21() const { return hasMergedSide(); }
    void setFlagBit21(bool on) { setMergedSide(on); }
    void setFlag24(bool on) { setPostProcessingMark(on); }
    bool getFlag25() const { return isSwapperDone(); }
    void setFlag25(bool on) { setSwapperDone(on); }

private:
    friend class RegisteredMBE<MBE1>;
    friend class MBE;
    friend class MBE2;
    MBE1() = default;
    ~MBE1() = default;

    /// Wires a new edge to its ends and announces it.
    Status init(MBE0& end0, MBE0& end1, const Links& links);
    /// Takes back the `init` of an edge without triangles; its ends stay.
    void discard();
    void leaveEnds();
    void clearMarksAround();
    Status refreshFaces();
    Status refreshTets();

    static std::uint8_t sideBit(int side) { return side == 0 ? 1 : side == 1 ? 2 : 0; }
    static std::uint8_t withSide(std::uint8_t sides, int side, bool on) {
        return static_cast<std::uint8_t>(on ? sides | sideBit(side) : sides & ~sideBit(side));
    }

    struct Flags {
        std::uint8_t openSides : 2 = 0;
        std::uint8_t filledSides : 2 = 0;
        bool onModel : 1 = false;
        bool straight : 1 = false;
        bool deletable : 1 = true;
        bool nearCrease : 1 = false;
        bool merged : 1 = false;
        bool mergedSide : 1 = false;
        bool endMoved : 1 = false;
        bool fromMasterEdge : 1 = false;
    };
    struct Marks {
        bool walk : 1 = false;
        bool postProcessing : 1 = false;
        bool swapperDone : 1 = false;
        bool front : 1 = false;
        bool checked : 1 = false;
    };

    Flags flags_;
    Marks marks_;
    std::int8_t signedCount_ = 0;
    std::array<MBE0*, 2> ends_{};
    std::unique_ptr<MBPoint> midPoint_;
    double length_ = 0.0;
    Topoid topoid_ = 0;
    std::int32_t tetCount_ = 0;
    Box box_;
    SmallVector<MBE2*, 7> faces_;
};

/// Gives the corners of the triangle that three edges bound; fails unless each starts where the one before it ends.
Status checkTriangleEdgeOrientation(const std::array<OrientedEdge, 3>& edges, std::array<MBE0*, 3>& corners);

/// The one edge that joins two nodes, as run from `from` to `to`; its `edge` is null when there is none. Nothing when
/// there are several.
inline std::optional<OrientedEdge> findOrientedEdge(const MBE0& from, const MBE0& to) {
    OrientedEdge found;
    const bool searchFrom = from.edgeCount() <= to.edgeCount();
    const MBE0& near = searchFrom ? from : to;
    const MBE0& far = searchFrom ? to : from;
    for (MBE1* edge : near.getMBE1List()) {
        if (!edge->hasEnd(far))
            continue;
        if (found.edge)
            return std::nullopt;
        found = {edge, edge->getMBE0(0) == &from};
    }
    return found;
}

} // namespace tessara::mesher
