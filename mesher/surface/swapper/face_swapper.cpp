// The swapper's hold on its face, and the steps that all passes share.

#include "mesher/surface/swapper/face_swapper.h"

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/attach_links.h"
#include "mesher/entities/gather.h"
#include "mesher/geometry/surface.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

// Ties a swapper to one face and keeps its view of the mesh current for the passes. setUpFace
// comes first: it attaches the links that feed faceQueue_, gathers nodes, edges and triangles from
// that queue and stores the surface data. A pass then starts with prepareFlags and ends with
// refresh; in between, the gathered lists may name entities already released, while the queue
// stays exact. The normal helpers judge planned triangles before replace changes the mesh.
constexpr const char* kContext = " delauney swapping ";
/// That of a node among equilateral triangles.
constexpr int kRegularValence = 6;

} // namespace

FaceSwapper::~FaceSwapper() {
    // Walks the queue, which is current even after a pass that failed before its refresh. The
    // triangles live on while the queue goes, so their links are cleared here.
    for (MBE2* triangle : faceQueue_) {
        triangle->clearLinks();
        triangle->setSwapperDone(true);
        for (MBE1* edge : triangle->getMBE1s())
            edge->setSwapperDone(true);
        for (MBE0* node : triangle->getMBE0s())
            node->setSwapperMark(true);
    }
}

Status FaceSwapper::setUpFace(Topoid face, const Sizer* sizer) {
    faceId_ = face;
    sizer_ = sizer;
    if (topoidDimension(face) != kFaceDimension)
        return fail(kContext, 0, " Cannot swap entity that is not a face ");
    MeshAttData* attribute = findAttribute(face);
    triangles_ = attribute ? attribute->getMBE2List() : nullptr;
    if (!triangles_)
        return fail(kContext, 0, " Face has no mesh to swap ");

    TS_TRY(attachLinksAndNotify(*triangles_, links().faces));
    gather();
    updateWorstQuality();

    // Unit normals are compared by dot product, so a wider angle gives a smaller number: a limit
    // of 60 degrees gives 0.5, and normals 45 degrees apart, at about 0.71, agree.
    cosAngleLimit_ = std::cos(getMesherParameter(Parameter::AngleLimit));
    surface_ = attribute->surface();
    planar_ = surface_ && surface_->surfaceKind() == SurfaceKind::Plane;
    // One normal serves the whole plane, so a single evaluation replaces the lookup by node.
    if (planar_) {
        Point3 origin;
        TS_TRY(surface_->evaluateNormal({0.0, 0.0}, origin, planeNormal_));
        planeNormal_.normalize();
    }
    return Status::Ok;
}

/// Makes the triangles and the inner edges deletable, and nothing else: the outline of whatever is released stays.
void FaceSwapper::prepareFlags() {
    // Nodes may have moved since the last pass, which makes normals stored under their ids stale.
    normals_.clear();
    for (MBE1* edge : edges_) {
        if (edge->tetCount() > 0) {
            edge->setDeletable(false);
            continue;
        }
        const auto sides = std::ranges::count_if(edge->getMBE2List(), [&](MBE2* side) { return liesOnFace(side); });
        edge->setOnModelEdge(false);
        // An edge with a single side here is outline and stays. A seam has two sides here, but its
        // own topoid keeps it.
        edge->setDeletable(edge->getTopoid() == faceId_ && sides != 1);
    }
    for (MBE0* node : nodes_)
        if (node->getTargetValence() == 0)
            node->setTargetValence(kRegularValence);
    for (MBE2* triangle : *triangles_) {
        triangle->setDeletable(true);
        triangle->setOnModelFace(false);
    }
}

void FaceSwapper::refresh() {
    // Both tests are needed: a swap releases two triangles and makes two, so only the next id
    // shows it, while a release with nothing made shows only in the count.
    if (MBE2::getNextId() != nextTriangleIdAtGather_ || faceQueue_.size() != triangleIds_.size())
        gather();
    updateWorstQuality();
}

void FaceSwapper::gather() {
    EntityClosure closure = gatherClosureOfMBE2Queue(faceQueue_);
    nodes_ = std::move(closure.nodes);
    edges_ = std::move(closure.edges);
    *triangles_ = std::move(closure.faces);
    nodeIds_ = buildNodeIdIndex(nodes_);
    edgeIds_ = buildEdgeIdIndex(edges_);
    triangleIds_ = buildFaceIdIndex(*triangles_);
    nextTriangleIdAtGather_ = MBE2::getNextId();
}

void FaceSwapper::updateWorstQuality() {
    // Without triangles this value stays, and so counts as better than any finite limit.
    worstQuality_ = HUGE_VAL;
    for (const MBE2* triangle : *triangles_)
        worstQuality_ = std::min(worstQuality_, triangle->getQuality());
}

Status FaceSwapper::replace(std::span<MBE2* const> old, std::span<const Corners> made) {
    // Nothing brings these back if making a new one fails, so the node removals finish their
    // checks before they call this.
    for (MBE2* triangle : old)
        TS_TRY(triangle->release());
    for (const Corners& corners : made)
        if (!MBE2::init(faceId_, planar_, corners, links()))
            return fail();
    return Status::Ok;
}

Vector3 FaceSwapper::areaVector(const Corners& corners) {
    const Point3& first = corners[0]->getPosition();
    return (corners[1]->getPosition() - first).cross(corners[2]->getPosition() - first);
}

Vector3 FaceSwapper::meanNormal(std::span<MBE2* const> triangles) {
    Vector3 sum;
    for (const MBE2* triangle : triangles)
        if (Vector3 normal; triangle->getNormal(0, normal) == Status::Ok)
            sum += normal;
    return sum.normalized();
}

bool FaceSwapper::facesToward(const CornersPair& pair, const Vector3& normal) {
    // The strict test refuses a triangle without area, and any pair when the normal is zero.
    return areaVector(pair[0]).dot(normal) > 0.0 && areaVector(pair[1]).dot(normal) > 0.0;
}

/// Zero where the surface has no normal, and on a face without a surface.
Status FaceSwapper::normalAt(MBE0& node, Vector3& normal) {
    if (planar_ || !surface_) {
        normal = planeNormal_;
        return Status::Ok;
    }
    if (const auto known = normals_.find(node.getId()); known != normals_.end()) {
        normal = known->second;
        return Status::Ok;
    }
    Classification place;
    TS_TRY(node.getPoint().classifyOn(faceId_, place));
    Point3 point;
    TS_TRY(surface_->evaluateNormal(place.record->getUV(), point, normal));
    normal.normalize();
    normals_.emplace(node.getId(), normal);
    return Status::Ok;
}

Status FaceSwapper::normalsAgree(const Corners& corners, bool& agree) {
    agree = true;
    if (planar_ || !surface_)
        return Status::Ok;
    SmallVector<Vector3, 3> normals;
    for (MBE0* node : corners) {
        if (node->getPoint().isNearCrease())
            continue;
        Vector3 normal;
        TS_TRY(normalAt(*node, normal));
        // Each corner is compared with those before it, three comparisons at most; with fewer than
        // two corners off a crease the answer stays true.
        for (const Vector3& other : normals)
            agree = agree && normal.dot(other) >= cosAngleLimit_;
        normals.push_back(normal);
    }
    return Status::Ok;
}

} // namespace tessara::mesher
