// Evening out the boundary: the second pass chooses the edges and triangles to split, and the third splits them.

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/keyed_array.h"
#include "mesher/foundation/metric_sort.h"
#include "mesher/volume/cleanup/paflo_driver.h"

namespace tessara::mesher {

namespace {

constexpr int kHalfWay = 50;

// Tables the ids by size, largest first. Each id has to name a living entity, since the result of
// findById is used unchecked; thirdPass therefore builds both tables before its first split.
template <class Entity>
KeyedArray<std::int32_t> largestFirst(const std::set<std::int32_t>& ids, double (Entity::*size)() const) {
    KeyedArray<std::int32_t> table;
    for (const std::int32_t id : ids)
        table.append((Entity::findById(id)->*size)(), id);
    table.sort(SortDirection::Descending);
    return table;
}

} // namespace

// Nothing is split here, only chosen by id, so the pointers in the sorted list stay good for the
// whole loop.
Status PafloDriver::secondPass() {
    PointerList<MBE2> faces = faceQueue_.toList();
    MBE2::setMetricMode(MetricMode::WeightedArea);
    sortPointerListOnMetric(faces);

    for (int i = 0; i < faces.size(); ++i) {
        TS_TRY(reportProgress(static_cast<int>(std::int64_t{100} * i / faces.size()), stage::kRefineSurface));
        const MBE2& face = *faces[i];
        if (face.isProcessed())
            continue;
        // Jumps in size are graded in the first run only; later runs just test the room on curved
        // triangles.
        if (firstRun_) {
            for (MBE0* node : face.getMBE0s())
                TS_TRY(gradeLengthsAt(*node));
            for (MBE1* edge : face.getMBE1s())
                TS_TRY(gradeAreasAcross(*edge));
        }
        if (faceSplits_.contains(face.getId()) || face.isStraightSided())
            continue;
        bool needsSplit = false;
        TS_TRY(faceNeedsSplit(face, needsSplit));
        if (needsSplit)
            faceSplits_.insert(face.getId());
    }
    return reportProgress(100, stage::kRefineSurface);
}

Status PafloDriver::gradeLengthsAt(MBE0& node) {
    if (node.isProcessed())
        return Status::Ok;
    // The mark has each node measured once, though several triangles share it.
    node.setProcessedMark(true);
    const EdgeLengthRange range = node.getEdgeLengthRange();
    if (range.minLength == 0.0)
        return fail();

    const double edgeLengthRatioLimit = mesherParameters().secondPassLimitA;
    // With a limit of 5, edges of 1 and 6 at the node give 6, and the longer one is chosen; a
    // ratio of exactly 5 passes.
    if (range.maxLength / range.minLength > edgeLengthRatioLimit) {
        MBE1& longest = *range.maxEdge;
        edgeSplits_.insert(longest.getId());
        // Chosen along with the edge, these triangles are still tried on their own where thirdPass
        // does not split it.
        for (const MBE2* face : longest.getMBE2List() | std::views::take(2))
            faceSplits_.insert(face->getId());
        longest.setWalkMark(true);
    }
    return Status::Ok;
}

Status PafloDriver::gradeAreasAcross(MBE1& edge) {
    // The mark spares the second triangle an edge that the first has compared, or one that
    // gradeLengthsAt has chosen. An edge with more than two triangles offers no single pair to
    // compare.
    if (edge.hasWalkMark() || edge.faceCount() != 2)
        return Status::Ok;
    edge.setWalkMark(true);
    const MBE2 *smaller = edge.getMBE2List()[0], *larger = edge.getMBE2List()[1];
    if (smaller->cachedArea() > larger->cachedArea())
        std::swap(smaller, larger);
    if (smaller->cachedArea() == 0.0 || larger->cachedArea() == 0.0)
        return fail();

    const double faceAreaRatioLimit = mesherParameters().secondPassLimitB;
    // With a limit of 4, areas of 2 and 9 give 4.5, so the larger triangle is chosen.
    if (larger->cachedArea() / smaller->cachedArea() > faceAreaRatioLimit)
        faceSplits_.insert(larger->getId());
    return Status::Ok;
}

Status PafloDriver::thirdPass() {
    if (edgeSplits_.empty() && faceSplits_.empty())
        return Status::Ok;
    TS_TRY(reportProgress(0, stage::kCleanFaces));
    const KeyedArray<std::int32_t> edges = largestFirst(edgeSplits_, &MBE1::getLength);
    const KeyedArray<std::int32_t> faces = largestFirst(faceSplits_, &MBE2::cachedArea);

    for (int i = 0; i < edges.size(); ++i) {
        // Edges fill the first half of the progress and triangles the second: the last of four
        // edges reports 3 * 50 / 4 = 37, the last of four triangles 87.
        TS_TRY(reportProgress(i * kHalfWay / edges.size(), stage::kCleanFaces));
        TS_TRY(splitChosenEdge(edges[i].value));
    }
    for (int i = 0; i < faces.size(); ++i) {
        TS_TRY(reportProgress(i * kHalfWay / faces.size() + kHalfWay, stage::kCleanFaces));
        TS_TRY(splitChosenFace(faces[i].value));
    }
    announceProgress(100, stage::kCleanFaces);
    return Status::Ok;
}

Status PafloDriver::splitChosenEdge(std::int32_t id) {
    // An earlier split may have removed the edge; `acceptable` then stays false and nothing
    // happens.
    MBE1* edge = MBE1::findById(id);
    bool acceptable = false;
    if (edge)
        TS_TRY(edge->checkQuadFaceQuality(acceptable));
    if (acceptable) {
        SplitHalves halves;
        TS_TRY(edge->split({.linkAllFaces = true}, links_, halves));
        changed_ = true;
    }
    return Status::Ok;
}

Status PafloDriver::splitChosenFace(std::int32_t id) {
    MBE2* face = MBE2::findById(id);
    bool acceptable = false;
    if (face)
        TS_TRY(canSplit(*face, acceptable));
    if (acceptable)
        TS_TRY(splitFace(*face));
    return Status::Ok;
}

} // namespace tessara::mesher
