#include "mesher/volume/pipeline/mesh_volume.h"

#include "interfaces/database_access.h"
#include "mesher/attributes/options.h"
#include "mesher/attributes/run_state.h"
#include "mesher/attributes/settings.h"
#include "mesher/attributes/work_bound.h"
#include "mesher/entities/debug_export.h"
#include "mesher/foundation/allocation_failure.h"
#include "mesher/foundation/metric_sort.h"
#include "mesher/surface/boundary/boundary_stage.h"
#include "mesher/surface/sizer.h"
#include "mesher/volume/kit/kit_fill.h"
#include "mesher/volume/pipeline/fill_method.h"
#include "mesher/volume/pipeline/finish_volume.h"
#include "mesher/volume/pipeline/stage_timer.h"
#include "mesher/volume/pipeline/volume_boundary.h"
#include "mesher/volume/tetra/tetra_fill.h"

namespace tessara::mesher {

namespace {

using Stage = StageTimer::Stage;

Status meshBoundary(const QelEntity& volume, const CellList& faces, StageTimer& timer,
                    PointerList<MBE2>& boundaryFaces) {
    Sizer sizer;
    TS_TRY(meshVolumeEdges(faces, sizer));
    if (readVariable("tsmesh dumpedges"))
        static_cast<void>(dumpAllMBE1s());
    announceProgress(0, stage::kMeshFaces);
    timer.endStage(Stage::Edges);

    VolumeBoundary boundary(volume, faces, sizer);
    timer.startStage();
    TS_TRY(boundary.meshFaces());
    timer.endStage(Stage::Faces);

    timer.startStage();
    TS_TRY(boundary.cleanUp(boundaryFaces));
    timer.endStage(Stage::CleanUp);
    return Status::Ok;
}

/// What the kit makes depends on the order of the triangles, so a surface that it declines is offered again in others.
Status fillThroughKit(Topoid volume, PointerList<MBE2>& boundaryFaces, PointerList<MBE3>& tets) {
    for (const MetricMode order : {MetricMode::CornerQuality, MetricMode::TwiceCornerArea, MetricMode::WeightedArea}) {
        MBE2::setMetricMode(order);
        sortPointerListOnMetric(boundaryFaces);
        bool retryFlag = false;
        TS_TRY(meshVolumeDelaunay(volume, boundaryFaces, retryFlag, tets));
        if (!retryFlag)
            return Status::Ok;
    }
    return fail();
}

Status fillVolume(Topoid volume, PointerList<MBE2>& boundaryFaces, PointerList<MBE3>& tets) {
    if (chosenFillMethod() == FillMethod::AdvancingFront)
        return meshVolumeTetra(volume, boundaryFaces, tets);
    return fillThroughKit(volume, boundaryFaces, tets);
}

/// Refuses, before the faces are meshed, a size that asks for more triangles than a run makes.
Status boundCoverage(const CellList& faces) {
    return refuseBeyond(estimateBoundaryTriangles(faces), kMostBoundaryTriangles, "boundary triangles");
}

Status runPipeline(const QelEntity& volume, const CellList& faces, PointerList<MBE3>& tets) {
    StageTimer timer;
    PointerList<MBE2> boundaryFaces;
    TS_TRY(boundCoverage(faces));
    TS_TRY(meshBoundary(volume, faces, timer, boundaryFaces));
    logCount("Made", "boundary triangles", static_cast<double>(boundaryFaces.size()));

    setMesherOption(Option::VolumeMode, true);
    if (isSettingOn("tsmesh dumpfaces"))
        static_cast<void>(dumpAllMBE2s());
    timer.startStage();
    TS_TRY(fillVolume(volume.id(), boundaryFaces, tets));
    timer.endStage(Stage::Volume);

    if (isSettingOn("tsmesh dumpelements"))
        TS_TRY(dumpAllMBE3s());
    TS_TRY(checkElements(tets));
    return Status::Ok;
}

constexpr AllocationMessages kVolumeAllocation =
    AllocationMessages::of(kVolumeMeshing, 0, " Cannot allocate memory for list ");

Status meshVolume(Topoid volume) {
    MeshAttData* attribute = findAttribute(volume);
    if (attribute && attribute->isSuppressed())
        return Status::Ok;
    if (!attribute || topoidDimension(volume) != kVolumeDimension)
        return fail(kVolumeMeshing, 0, " Topological entity is not a volume ");
    // The list stays empty unless all goes well, so an empty one tells of an earlier failure.
    if (const PointerList<MBE3>* earlier = attribute->getMBE3List())
        return earlier->empty() ? fail() : Status::Ok;
    TS_TRY(attribute->setMBE3List());

    const CellList faces = cellClosure(attribute->entity(), kFaceDimension);
    PointerList<MBE3> tets;
    // Memory that runs out is a failure like any other, and the partial mesh goes with it.
    if (reportingAllocation(kVolumeAllocation, [&] { return runPipeline(attribute->entity(), faces, tets); }) !=
        Status::Ok) {
        TS_TRY(releaseAllTets());
        TS_TRY(discardVolumeMesh(faces));
        return fail();
    }
    *attribute->getMBE3List() = std::move(tets);
    return Status::Ok;
}

} // namespace

Status meshVolumeEntity(Topoid volume) {
    return reportingAllocation(kVolumeAllocation, [&] { return meshVolume(volume); });
}

} // namespace tessara::mesher
