#pragma once

#include "mesher/entities/bin_links.h"
#include "mesher/entities/queue_links.h"
#include "mesher/surface/front_queue.h"
#include "mesher/surface/triangulator/triangle.h"

#include <vector>

namespace tessara::mesher {

/// The queues and bins in which one face is triangulated, and the links that keep them current. However the work ends,
/// no entity is left linked to them and no edge is left open.
class FaceWorkspace {
public:
    explicit FaceWorkspace(MeshAttData& face) : face_(face) {}
    FaceWorkspace(const FaceWorkspace&) = delete;
    FaceWorkspace& operator=(const FaceWorkspace&) = delete;
    ~FaceWorkspace() { detach(); }

    /// Sizes the bins by the edges, and enters these into the bins and, in the order given, into the front.
    Status addEdges(const PointerList<MBE1>& edges);
    /// Triangles that the face has already; after `addEdges`.
    Status addTriangles(const PointerList<MBE2>& triangles);

    Status clearFront() { return clearFrontQueue(frontQueue_); }
    Status sortFront() { return sortFrontQueue(frontQueue_); }

    TriangulationSet triangulationSet(const PointerList<MBE0>& hardNodes, const Sizer& sizer) {
        return {hardNodes, frontQueue_, faceQueue_, edgeBins_, faceBins_, sizer, links_};
    }

    /// Ends the work: the triangles become the attribute's list.
    Status storeFaceTriangles();

private:
    Status sizeFaceBins(double meanEdgeLength);
    void detach();

    MeshAttData& face_;
    PointerQueue<MBE1> frontQueue_;
    PointerQueue<MBE2> faceQueue_;
    BinsXYZ<MBE1> edgeBins_;
    BinsXYZ<MBE2> faceBins_;

    MBE1ToEdgeQueue frontQueueLink_{frontQueue_};
    MBE1ToExterMBE1Bin edgeBinLink_{edgeBins_};
    MBE2ToFaceQueue faceQueueLink_{faceQueue_};
    MBE2ToExterMBE2Bin faceBinLink_{faceBins_};
    const LinkSets links_{.edges = {&frontQueueLink_, &edgeBinLink_}, .faces = {&faceQueueLink_, &faceBinLink_}};

    // What may carry the links: the entities that were added, and all that have been made since the start.
    std::vector<std::int32_t> addedEdges_;
    std::vector<std::int32_t> addedTriangles_;
    std::int32_t firstNewEdge_ = MBE1::getNextId();
    std::int32_t firstNewTriangle_ = MBE2::getNextId();
    bool detached_ = false;
};

} // namespace tessara::mesher
