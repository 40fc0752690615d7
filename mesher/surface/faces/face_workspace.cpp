#include "mesher/surface/faces/face_workspace.h"

#include "mesher/entities/attach_links.h"

namespace tessara::mesher {

namespace {

constexpr const char* kContext = " face meshing utilities";
/// The least width of a bin, in mean edge lengths.
constexpr double kEdgesPerBin = 4.0;
/// The most bins, for each edge of the boundary. A face that lies askew in its box leaves most of them empty.
constexpr int kBinsPerEdge = 16;

/// Measures the edges, and gives each a fresh start as to how often it has been split.
Status scanFaceBoundary(const PointerList<MBE1>& edges, double& meanLength) {
    if (edges.empty())
        return fail(kContext, 0, " No edges to scan ");
    double sum = 0.0;
    for (MBE1* edge : edges) {
        sum += edge->getLength();
        edge->setSignedCount(0);
    }
    meanLength = sum / edges.size();
    return Status::Ok;
}

template <class Entity>
void forEachSurvivor(const std::vector<std::int32_t>& ids, std::int32_t firstNewId, auto visit) {
    for (const std::int32_t id : ids)
        if (Entity* entity = Entity::findById(id))
            visit(*entity);
    for (std::int32_t id = firstNewId; id < Entity::getNextId(); ++id)
        if (Entity* entity = Entity::findById(id))
            visit(*entity);
}

} // namespace

Status FaceWorkspace::addEdges(const PointerList<MBE1>& edges) {
    double meanLength = 0.0;
    TS_TRY(scanFaceBoundary(edges, meanLength));
    for (const MBE1* edge : edges)
        addedEdges_.push_back(edge->getId());
    TS_TRY(sizeFaceBins(meanLength));
    return attachLinksAndNotify(edges, links_.edges);
}

Status FaceWorkspace::addTriangles(const PointerList<MBE2>& triangles) {
    for (const MBE2* triangle : triangles)
        addedTriangles_.push_back(triangle->getId());
    return attachLinksAndNotify(triangles, links_.faces);
}

Status FaceWorkspace::sizeFaceBins(double meanEdgeLength) {
    // The triangulator tests every hit against its box, so the bins decide nothing but its speed.
    for (GenBinsXYZ* bins : std::array<GenBinsXYZ*, 2>{&edgeBins_, &faceBins_}) {
        bins->liftBinCap(kBinsPerEdge * static_cast<int>(addedEdges_.size()));
        bins->setBoxFactor(0.0);
        TS_TRY(bins->init(face_.box(), GenBinsXYZ::kThreeDimensions, kEdgesPerBin * meanEdgeLength));
    }
    return Status::Ok;
}

Status FaceWorkspace::storeFaceTriangles() {
    PointerList<MBE2>* triangles = face_.getMBE2List();
    if (!triangles)
        return fail(kContext, 0, " No pointer list allocated to 2-dim topo");
    *triangles = faceQueue_.toList();
    detach();
    return Status::Ok;
}

void FaceWorkspace::detach() {
    if (std::exchange(detached_, true))
        return;
    forEachSurvivor<MBE1>(addedEdges_, firstNewEdge_, [](MBE1& edge) {
        edge.clearLinks();
        edge.setSideOpen(0, false);
        edge.setSideOpen(1, false);
    });
    forEachSurvivor<MBE2>(addedTriangles_, firstNewTriangle_, [](MBE2& triangle) { triangle.clearLinks(); });
}

} // namespace tessara::mesher
