// The passes that work on the worst triangles of a face.

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/surface/sizer.h"
#include "mesher/surface/swapper/face_swapper.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tessara::mesher {

namespace {

/// The shortest edge of a sliver over its longest.
constexpr double kMaxSliverEdgeRatio = 0.2;
/// An edge to collapse over the size wanted there.
constexpr double kMaxCollapseSizeRatio = 0.25;
/// From this accuracy on, no mid-side point is taken off the geometry to save a triangle.
constexpr double kKeepGeometryAccuracy = 0.666666;

// Each gives the first of equals.

MBE1& shortestEdge(const MBE2& triangle) {
    return *std::ranges::min(triangle.getMBE1s(), {}, &MBE1::getLength);
}

MBE1& longestEdge(const MBE2& triangle) {
    return *std::ranges::max(triangle.getMBE1s(), {}, &MBE1::getLength);
}

MBE1& mostBentEdge(const MBE2& triangle) {
    return *std::ranges::min(triangle.getMBE1s(), {}, &MBE1::getMidPointDistortion);
}

/// Whether the triangle of the mid-side points faces the same way as that of the corners.
bool hasUprightMiddle(const MBE2& triangle) {
    const Tri6 p = triangle.getNodePositions();
    return (p[1] - p[0]).cross(p[2] - p[0]).dot((p[4] - p[3]).cross(p[5] - p[3])) > 0.0;
}

double sliverQualityLimit() {
    return mesherParameters().sliverEdgeRatio;
}

} // namespace

/// Whether the triangle's shortest edge is very short, and has a sliver of this face on its other side.
bool FaceSwapper::isSliverPair(const MBE2& triangle) const {
    const MBE1& edge = shortestEdge(triangle);
    if (edge.getLength() / longestEdge(triangle).getLength() > kMaxSliverEdgeRatio || edge.faceCount() != 2)
        return false;
    const MBE2* other = edge.getMBE2List()[edge.getMBE2List()[0] == &triangle];
    return liesOnFace(other) && other->getQuality() <= sliverQualityLimit();
}

Status FaceSwapper::collapseSliverEdges() {
    if (worstQuality_ > sliverQualityLimit())
        return Status::Ok;
    prepareFlags();

    // No node moves, so a triangle that is no sliver now does not become one.
    std::vector<std::int32_t> slivers;
    for (const std::int32_t id : triangleIds_)
        if (MBE2::findById(id)->getQuality() < sliverQualityLimit())
            slivers.push_back(id);

    // A collapse may make way for one that was refused before it.
    for (auto next = slivers.begin(); next != slivers.end();) {
        bool collapsed = false;
        if (MBE2* sliver = MBE2::findById(*next))
            TS_TRY(collapseSliver(*sliver, collapsed));
        next = collapsed ? slivers.begin() : next + 1;
    }
    refresh();
    return Status::Ok;
}

Status FaceSwapper::collapseSliver(MBE2& triangle, bool& collapsed) {
    MBE1& edge = shortestEdge(triangle);
    if (edge.getTopoid() != faceId_ || !isSliverPair(triangle))
        return Status::Ok;
    if (sizer_ && edge.getLength() > kMaxCollapseSizeRatio * sizer_->sizeAt(edge.getMidPoint()))
        return Status::Ok;
    TS_TRY(edge.collapseInFace(faceId_, /*linkAlways=*/false, links().faces, collapsed));
    if (collapsed)
        findAttribute(faceId_)->setCollapsedSlivers(true);
    return Status::Ok;
}

Status FaceSwapper::fixBadTriangles() {
    std::vector<std::pair<double, std::int32_t>> worstFirst;
    for (const MBE2* triangle : *triangles_)
        if (triangle->getQuality() <= getMesherParameter(Parameter::MinTriangleQuality))
            worstFirst.emplace_back(triangle->getQuality(), triangle->getId());
    std::ranges::sort(worstFirst);

    for (const auto& [quality, id] : worstFirst)
        if (MBE2* triangle = MBE2::findById(id))
            TS_TRY(fixBadTriangle(*triangle));
    refresh();
    return Status::Ok;
}

Status FaceSwapper::fixBadTriangle(MBE2& triangle) {
    MBE1& bent = mostBentEdge(triangle);
    if (getMesherParameter(Parameter::RepairAccuracy) < kKeepGeometryAccuracy) {
        const double before = triangle.getQuality();
        TS_TRY(bent.relaxMidPoint());
        if (triangle.getQuality() != before)
            MBE2::setModifiedFlag(true);
    }
    if (triangle.getQuality() >= getMesherParameter(Parameter::MinTriangleQuality))
        return Status::Ok;
    if (shortestEdge(triangle).getTopoid() == faceId_ && !isSliverPair(triangle))
        return Status::Ok;

    if (hasUprightMiddle(triangle)) {
        SplitQuarters quarters;
        TS_TRY(triangle.splitIntoFour(/*linkAllFaces=*/false, /*updateFaceLists=*/false, links(), quarters));
    } else {
        SplitHalves halves;
        TS_TRY(bent.split({.linkTopoid = faceId_}, links(), halves));
    }
    return Status::Ok;
}

} // namespace tessara::mesher
