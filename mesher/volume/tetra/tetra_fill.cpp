#include "mesher/volume/tetra/tetra_fill.h"

#include "mesher/attributes/options.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/attach_links.h"
#include "mesher/entities/bin_links.h"
#include "mesher/entities/gather.h"
#include "mesher/foundation/allocation_failure.h"
#include "mesher/foundation/metric_sort.h"
#include "mesher/volume/pipeline/boundary_stats.h"
#include "mesher/volume/pipeline/finish_volume.h"
#include "mesher/volume/pipeline/mesh_counts.h"
#include "mesher/volume/tetra/tetra_mesh_volume.h"

#include <cmath>
#include <new>

namespace tessara::mesher {

namespace {

/// Grids coarser than this make every query of a large boundary slow; the queries test each hit themselves.
constexpr int kLeastBinCap = 8000;
constexpr int kLeastBinList = 100;

/// Bins for the search's gather of the front faces near a face, at most this many for each boundary face.
constexpr int kSearchBinsPerFace = 8;

struct TetraGrids {
    BinsXYZ<MBE2> faces;
    BinsXYZ<MBE2> searchFaces;
    BinsXYZ<MBPoint> points;
    BinsXYZ<MBE3> centroids;
};

/// Each bin list starts with room for twice the items expected in a cell of four spacings.
int binListLength(int items, int cells) {
    return std::max(2 * (items / cells), kLeastBinList);
}

Status initTetraBins(const Box& box, TetraGrids& grids, double spacing, int faceCount, int cells) {
    const int faceList = binListLength(faceCount, cells);
    const int pointList = binListLength(MBE0::getCount(), cells);
    const auto prepare = [&](GenBinsXYZ& grid, int list, int items) {
        grid.setMaxBins(std::max(kLeastBinCap, items));
        grid.setListInitialSize(list);
        grid.setListGrowStep(2 * list);
        return grid.init(box, GenBinsXYZ::kThreeDimensions, 4.0 * spacing);
    };
    TS_TRY(prepare(grids.points, pointList, MBE0::getCount()));
    TS_TRY(prepare(grids.faces, faceList, faceCount));
    TS_TRY(prepare(grids.centroids, faceList, faceCount));
    // The faces' bins above are four spacings wide, and where the faces are much smaller than the mean the search
    // would walk through hundreds of them in each bin. These bins are about a spacing wide, unless their cap widens
    // them, and hold a face only where its box is; the search tests every face it is given against its box, so it
    // finds the same faces either way.
    grids.searchFaces.setListInitialSize(kLeastBinList);
    grids.searchFaces.setListGrowStep(kLeastBinList);
    grids.searchFaces.liftBinCap(kSearchBinsPerFace * std::max(faceCount, 1));
    grids.searchFaces.setBoxFactor(0.0);
    TS_TRY(grids.searchFaces.init(box, GenBinsXYZ::kThreeDimensions, spacing));
    return Status::Ok;
}

int cellCount(const Box& box, double spacing) {
    const Vector3 extent = box.maxCorner() - box.minCorner();
    const double cells = std::trunc(extent.x * extent.y * extent.z / (64.0 * spacing * spacing * spacing));
    return cells >= 1.0 ? static_cast<int>(std::min(cells, 1e9)) : 1;
}

/// The links of the fill, in the order in which their targets are set.
struct TetraLinks {
    explicit TetraLinks(TetraGrids& grids, PointerQueue<MBE2>& faceQueue, PointerQueue<MBE3>& elementQueue,
                        double sixVolume)
        : node(grids.points), faceBin(grids.faces), searchFaceBin(grids.searchFaces), faceQueueLink(faceQueue),
          tetPoints(grids.points), tetCentroids(grids.centroids) {
        const MBE3ToElemQueue::Clock clock = frontFillClock().clock;
        if (clock)
            element.setTargetWithVolume(elementQueue, sixVolume, clock);
        else
            element.setTargetWithVolume(elementQueue, sixVolume);
    }

    LinkSets sets() {
        return {.nodes = {&node},
                .edges = {},
                .faces = {&faceBin, &faceQueueLink, &searchFaceBin},
                .tets = {&element, &tetPoints, &tetCentroids}};
    }

    MBE0ToInterPointBin node;
    MBE2ToExterMBE2Bin faceBin;
    MBE2ToExterMBE2Bin searchFaceBin;
    MBE2ToFaceQueue faceQueueLink;
    MBE3ToElemQueue element;
    MBE3ToInterPointBin tetPoints;
    MBE3ToMBE3Cent tetCentroids;
};

void clearAllLinks() {
    clearLinksOfAll<MBE0>();
    clearLinksOfAll<MBE1>();
    clearLinksOfAll<MBE2>();
    clearLinksOfAll<MBE3>();
}

Status enterFront(PointerList<MBE2>& boundaryFaces, const LinkSets& links, const PointerQueue<MBE2>& faceQueue) {
    MBE2::setMetricMode(MetricMode::WeightedArea);
    sortPointerListOnMetric(boundaryFaces);
    TS_TRY(attachLinksAndNotify(boundaryFaces, links.faces));
    EntityClosure closure;
    TS_TRY(reportingAllocation(AllocationMessages::of(" volume meshing ", 0, " Cannot allocate memory for list "), [&] {
        closure = gatherClosureOfMBE2Queue(faceQueue);
        return Status::Ok;
    }));
    TS_TRY(attachLinksAndNotify(closure.nodes, links.nodes));
    TS_TRY(attachLinksAndNotify(closure.edges, links.edges));
    return Status::Ok;
}

Status fill(Topoid volume, PointerList<MBE2>& boundaryFaces, const BoundaryStats& stats, PointerQueue<MBE3>& elements) {
    const double spacing = 0.5 * std::sqrt(1.5 * stats.meanCross);
    TetraGrids grids;
    TS_TRY(initTetraBins(stats.box, grids, spacing, boundaryFaces.size(), cellCount(stats.box, spacing)));
    PointerQueue<MBE2> faceQueue;
    TetraLinks links(grids, faceQueue, elements, stats.sixVolume);
    LinkSets sets = links.sets();

    const Status filled = [&] {
        TS_TRY(enterFront(boundaryFaces, sets, faceQueue));
        if (useLinearElements()) {
            MBE1::setLinearMode(true);
            MBE2::setLinearMode(true);
        }
        announceProgress(0, stage::kFillVolume);
        TS_TRY(tetraMeshVolume({.volume = volume,
                                .faceBins = grids.faces,
                                .searchFaceBins = grids.searchFaces,
                                .pointBins = grids.points,
                                .faceQueue = faceQueue,
                                .elementQueue = elements,
                                .callerSize = stats.minCross,
                                .spacing = spacing,
                                .qualityMode = TetQualityMode::Element,
                                .volumeLink = links.element,
                                .links = sets}));
        return Status::Ok;
    }();
    if (filled != Status::Ok) {
        clearAllLinks();
        return fail();
    }
    announceProgress(100, stage::kFillVolume);
    grids.faces.reset();
    grids.searchFaces.reset();
    grids.points.reset();
    grids.centroids.reset();
    reportMeshCounts(elements, sets);
    clearAllLinks();
    return Status::Ok;
}

} // namespace

FrontFillClock& frontFillClock() {
    static constinit FrontFillClock clock;
    return clock;
}

Status meshVolumeTetra(Topoid volume, PointerList<MBE2>& boundaryFaces, PointerList<MBE3>& tets) {
    BoundaryStats stats;
    TS_TRY(startVolumeFill(volume, boundaryFaces, stats));

    PointerQueue<MBE3> elements;
    if (fill(volume, boundaryFaces, stats, elements) != Status::Ok) {
        elements.clear();
        TS_TRY(releaseAllTets());
        return fail();
    }
    tets = elements.toList();
    if (checkFilled(boundaryFaces) != Status::Ok ||
        std::ranges::any_of(tets, [](const MBE3* tet) { return checkFilled(tet->getMBE2s()) != Status::Ok; })) {
        tets.reset();
        TS_TRY(releaseAllTets());
        return fail();
    }
    TS_TRY(finishVolumeMesh(volume, tets));
    return Status::Ok;
}

} // namespace tessara::mesher
