// Where two faces of the model come close, an edge of one mesh may pass through a triangle of the other. Splitting
// brings both nearer to their surfaces, and so apart.

#include "mesher/attributes/run_state.h"
#include "mesher/foundation/metric_sort.h"
#include "mesher/surface/face_crossing.h"
#include "mesher/volume/cleanup/paflo_driver.h"

namespace tessara::mesher {

namespace {

constexpr double kCrossTolerance = 0.2;
constexpr double kSearchMargin = 0.025;
/// Crossings that are left after so many rounds are the fill's to refuse.
constexpr int kMaxRounds = 11;
/// The pass gives up when so many rounds in a row, the first among them, have each found more than the one before.
/// Near a cusp the count may rise and fall as the splits move the near misses about; that alone is no runaway.
constexpr int kMaxGrowingRounds = 3;

void noteFailedFaces(const PointerList<MBE2>& triangles) {
    TopoidSet faces;
    for (const MBE2* triangle : triangles)
        addTopoid(faces, triangle->getTopoid());
    for (const Topoid face : faces) {
        noteFailedEntity(face);
        highlightEntity(face, true);
    }
}

std::vector<MBE1*> uncheckedEdges() {
    std::vector<MBE1*> edges;
    for (MBE1* edge : MBE1::getRegistry())
        if (!edge->hasCheckedMark() && edge->faceCount() > 0)
            edges.push_back(edge);
    return edges;
}

} // namespace

Status PafloDriver::firstPass() {
    IdSet crossingEdges;
    PointerList<MBE2> crossedFaces;
    int previousCount = 0, growingRounds = 0;
    for (int round = 0; round < kMaxRounds; ++round) {
        announceProgress(0, stage::kResolveCrossings);
        TS_TRY(findCrossings(crossingEdges, crossedFaces));
        if (crossedFaces.empty())
            break;
        growingRounds = crossedFaces.size() > previousCount ? growingRounds + 1 : 0;
        if (growingRounds == kMaxGrowingRounds) {
            noteFailedFaces(crossedFaces);
            return fail();
        }
        previousCount = crossedFaces.size();
        TS_TRY(splitCrossedFaces(crossingEdges, crossedFaces));
        announceProgress(100, stage::kResolveCrossings);
    }
    return Status::Ok;
}

Status PafloDriver::findCrossings(IdSet& crossingEdges, PointerList<MBE2>& crossedFaces) {
    crossedFaces.reset();
    const std::vector<MBE1*> edges = uncheckedEdges();
    for (std::size_t i = 0; i < edges.size(); ++i) {
        TS_TRY(reportProgress(static_cast<int>(100 * i / edges.size()), stage::kResolveCrossings));
        MBE1& edge = *edges[i];
        bool crosses = false;
        TS_TRY(testEdge(edge, crosses, crossedFaces));
        edge.setCheckedMark(!crosses);
        if (crosses) {
            crossingEdges.insert(edge.getId());
            crossedFaces.appendAll(edge.getMBE2List());
        }
    }
    crossedFaces.sortUnique();
    return Status::Ok;
}

Status PafloDriver::findCandidates(const MBE1& edge) {
    const MBE0 &end0 = *edge.getMBE0(0), &end1 = *edge.getMBE0(1);
    return faceBins_.itemsInBoxF(edge.getBox(), candidates_, [&](const MBE2* face) {
        return face->getBox().overlaps(edge.getBox()) && !face->hasMBE0(end0) && !face->hasMBE0(end1);
    });
}

Status PafloDriver::testEdge(const MBE1& edge, bool& crosses, PointerList<MBE2>& crossedFaces) {
    const auto testSegment = [&](const CrossingSkip& skip, const Point3& from, const Point3& to) {
        FaceCrossing crossing;
        TS_TRY(findCrossedFaceTolerant(skip, from, to, candidates_, kCrossTolerance, crossing));
        crosses = crosses || crossing.crossed;
        if (crossing.face)
            crossedFaces.append(crossing.face);
        return Status::Ok;
    };

    TS_TRY(findCandidates(edge));
    if (edge.isStraight())
        return testSegment({.edge = &edge}, edge.getMBE0(0)->getPosition(), edge.getMBE0(1)->getPosition());
    for (const MBE0* end : edge.getMBE0s())
        TS_TRY(testSegment({.node1 = end}, end->getPosition(), edge.getMidPoint()));
    return Status::Ok;
}

Status PafloDriver::splitCrossedFaces(const IdSet& crossingEdges, PointerList<MBE2>& crossedFaces) {
    MBE2::setMetricMode(MetricMode::WeightedArea);
    sortPointerListOnMetric(crossedFaces);
    crossedFaces.reverse();
    std::vector<std::int32_t> largestFirst;
    for (const MBE2* face : crossedFaces)
        largestFirst.push_back(face->getId());

    const auto isCrossing = [&](const MBE1* edge) { return crossingEdges.contains(edge->getId()); };
    bool splitAny = false;
    for (const std::int32_t id : largestFirst) {
        MBE2* face = MBE2::findById(id);
        if (!face)
            continue;
        bool wanted = std::ranges::any_of(face->getMBE1s(), isCrossing);
        if (!wanted)
            TS_TRY(canSplit(*face, wanted));
        if (!wanted)
            continue;

        // The pieces lie elsewhere than the whole did, so the edges nearby have to be tested again.
        Box reach = face->getBox();
        reach.inflateRelative(kSearchMargin);
        TS_TRY(findFacesIn(reach, nearFaces_));
        for (const MBE2* near : nearFaces_)
            for (MBE1* edge : near->getMBE1s())
                edge->setCheckedMark(false);
        TS_TRY(splitFace(*face));
        splitAny = true;
    }
    if (!splitAny) {
        noteFailedFaces(crossedFaces);
        return fail();
    }
    return Status::Ok;
}

} // namespace tessara::mesher
