#pragma once

#include "mesher/entities/queue_links.h"
#include "mesher/foundation/allocation_failure.h"
#include "mesher/foundation/id_index.h"

#include <array>
#include <cmath>
#include <span>
#include <unordered_map>

namespace tessara::mesher {

/// What the passes report when memory runs out.
inline constexpr AllocationMessages kSwapperAllocation =
    AllocationMessages::of(" delauney swapping ", 0, " Ran out of Memory")
        .with(Allocated::MBE2, " Cannot allocate memory for MBE2 ");

class Sizer;

/// Improves the triangles of one face by changing how they are connected.
///
/// The passes may run any number of times and in any order; `MBE2::wasModified` tells whether one changed anything.
/// Each visits its entities in ascending id order and leaves the face's triangle list current. After a failure nothing
/// is undone. Between passes nodes may move, but only the swapper may make or release the face's triangles.
class FaceSwapper {
public:
    FaceSwapper() = default;
    FaceSwapper(const FaceSwapper&) = delete;
    FaceSwapper& operator=(const FaceSwapper&) = delete;
    /// Marks the nodes, edges and triangles as done, so that later swappers pass them by until something changes there.
    ~FaceSwapper();

    /// To be called once, before any pass. Without a sizer the passes remove nodes whatever the size wanted.
    Status setUpFace(Topoid face, const Sizer* sizer);

    /// Replaces the three triangles round an inner node by one.
    Status removeValence3Nodes();
    /// Replaces the four triangles round an inner node by two, where the mesh is finer than wanted.
    Status removeValence4Nodes();
    /// Swaps edges so that the number of triangles at each node nears its target valence.
    Status valenceSwaps();
    /// Swaps edges by the test of the empty circumcircle.
    Status delaunaySwaps();
    /// Collapses the short edge between two slivers.
    Status collapseSliverEdges();
    /// Straightens or refines the triangles below the least acceptable quality, worst first.
    Status fixBadTriangles();

    // The face as the last pass left it.

    double worstQuality() const { return worstQuality_; }
    const IdIndex& nodeIds() const { return nodeIds_; }
    const PointerList<MBE2>& triangles() const { return *triangles_; }

private:
    /// A triangle that may be made, in the orientation of the face.
    using Corners = std::array<MBE0*, 3>;
    /// Two of them, whose common side is not yet an edge.
    using CornersPair = std::array<Corners, 2>;
    using TrianglePair = std::array<MBE2*, 2>;
    using TriangleCounts = std::unordered_map<const MBE0*, int>;

    bool liesOnFace(const MBE2* triangle) const { return triangle && triangle->getTopoid() == faceId_; }
    /// Valid once `prepareFlags` has run. Seams and other model edges within the face are not deletable.
    static bool mayGo(const MBE1& edge) { return edge.isDeletable() && !edge.isNearCrease(); }
    /// The right-hand normal of the corners, twice their area long.
    static Vector3 areaVector(const Corners& corners);
    /// The unit sum of the triangles' unit normals; one without area adds nothing.
    static Vector3 meanNormal(std::span<MBE2* const> triangles);
    static bool facesToward(const CornersPair& pair, const Vector3& normal);

    void prepareFlags();
    void refresh();
    void gather();
    void updateWorstQuality();
    LinkSets links() { return {.faces = {&faceQueueLink_}}; }
    /// Releases the old triangles, then makes the new ones, each in the order given.
    Status replace(std::span<MBE2* const> old, std::span<const Corners> made);

    Status normalAt(MBE0& node, Vector3& normal);
    /// Whether the surface turns by no more than the angle limit between any two corners that are not on a crease.
    Status normalsAgree(const Corners& corners, bool& agree);

    /// The quality of the worse triangle; 0 when the pair is too bent, or its common side is an edge already.
    Status pairQuality(const CornersPair& pair, double& quality);
    Status curvedPairQuality(const CornersPair& pair, double& quality) const;
    /// Whether the pair is acceptable, and no worse than the old one.
    Status swapImproves(const CornersPair& pair, const TrianglePair& old, bool& accept);
    /// `triangles` are the old ones before and the new ones after.
    Status replacePair(TrianglePair& triangles, CornersPair pair);

    Status swapAround(MBE0& node);
    /// Swaps the edge between `far` and the triangle at `node`, if that helps; `made` is otherwise left null.
    Status swapToward(MBE0& node, MBE2& far, TrianglePair& made);
    Status swapForValence(MBE1& edge, TriangleCounts& counts);

    bool isRemovable(const MBE0& node, int valence) const;
    Status removeValence3Node(MBE0& node);
    Status removeValence4Node(MBE0& node);

    bool isSliverPair(const MBE2& triangle) const;
    Status collapseSliver(MBE2& triangle, bool& collapsed);
    Status fixBadTriangle(MBE2& triangle);

    Topoid faceId_ = 0;
    bool planar_ = false;
    const Surface* surface_ = nullptr;
    const Sizer* sizer_ = nullptr;
    double worstQuality_ = HUGE_VAL;
    double cosAngleLimit_ = 0.0;

    // The passes walk ids, which are never reused, so that they can tell what they have deleted on the way.
    PointerList<MBE0> nodes_;
    IdIndex nodeIds_;
    PointerList<MBE1> edges_;
    IdIndex edgeIds_;
    PointerList<MBE2>* triangles_ = nullptr; ///< the attribute's own list
    IdIndex triangleIds_;
    std::int32_t nextTriangleIdAtGather_ = 0;

    /// Always current, unlike the lists above.
    PointerQueue<MBE2> faceQueue_;
    MBE2ToFaceQueue faceQueueLink_{faceQueue_};

    Vector3 planeNormal_;
    /// Of a curved face, by node id: those that the current pass has asked for.
    std::unordered_map<std::int32_t, Vector3> normals_;
};

} // namespace tessara::mesher
