/*
 * Meshes the faces of a volume, improves them and hands back the triangles from which the volume
 * mesh is to grow. The constructor fixes one order of faces, which the passes over single faces
 * then walk. meshFaces has to come first, since gatherBoundaryFaces fails on a used face without a
 * triangle list. Both stages compare the triangles that the faces list with MBE2::getCount(), so a
 * triangle counted there but listed by no face ends the run with a failure.
 */
#include "mesher/volume/pipeline/volume_boundary.h"

#include "interfaces/database_access.h"
#include "mesher/attributes/run_state.h"
#include "mesher/attributes/settings.h"
#include "mesher/entities/debug_export.h"
#include "mesher/foundation/keyed_array.h"
#include "mesher/surface/faces/mesh_face.h"
#include "mesher/surface/faces/post_process_face.h"
#include "mesher/volume/cleanup/paflo_driver.h"

namespace tessara::mesher {

namespace {

constexpr const char* kCountMismatch = " MBE2 do not match ";

/// By descending priority, and among equals by descending number.
std::vector<MeshAttData*> hardestFirst(const CellList& faces) {
    constexpr Topoid kNumberMask = 0xFFFFF;
    KeyedArray<MeshAttData*> table;
    for (const QelEntity* face : faces) {
        MeshAttData& attribute = attributeOf(*face);
        table.append(attribute.getPriority() + (face->id() & kNumberMask) / static_cast<double>(faces.size() + 1),
                     &attribute);
    }
    table.sort(SortDirection::Descending);

    std::vector<MeshAttData*> order;
    for (const auto& entry : table)
        order.push_back(entry.value);
    return order;
}

// A missing list counts as zero, so faces that are not meshed yet can be summed without a check by
// the caller.
int triangleCount(const MeshAttData& face) {
    return face.isSuppressed() || !face.getMBE2List() ? 0 : face.getMBE2List()->size();
}

/// How many passes may split triangles.
double cleanUpPassLimit() {
    constexpr double kDefaultPasses = 5.0;
    // The fraction is dropped: 2.7 gives 2, so passes 0 and 1 may run the clean-up. A value of 0
    // lets none run, while -1 or less gives one.
    const double passes = std::trunc(readNumberSetting("tsmesh postitermx").value_or(kDefaultPasses));
    return passes < 0.0 ? 1.0 : passes;
}

/// From now on no release of a tetrahedron takes these triangles or their edges with it.
void freeze(const PointerList<MBE2>& boundaryFaces) {
    for (MBE2* face : boundaryFaces) {
        face->setOnModelFace(true);
        face->setDeletable(false);
        for (MBE1* edge : face->getMBE1s()) {
            edge->setOnModelEdge(true);
            edge->setDeletable(false);
        }
    }
}

// `count` must not be 0; the callers' loops see to that, as they do not run for an empty order.
// The division rounds down, so 1 of 3 shows 33, and the final 100 is left to the code after the
// loops.
void announceShare(std::size_t done, std::size_t count, const char* stageCode) {
    announceProgress(static_cast<int>(100 * done / count), stageCode);
}

} // namespace

// Both settings are read once here, so a later change of them does not reach this object. The
// volume, the sizer and the face attributes are not copied and must outlive it.
VolumeBoundary::VolumeBoundary(const QelEntity& volume, const CellList& faces, Sizer& sizer)
    : volume_(volume), sizer_(sizer), faceOrder_(hardestFirst(faces)),
      highlight_(readVariable("tsmesh highlight").has_value()), dumpEachPass_(isSettingOn("tsmesh dumpfacesi")) {}

template <class Work>
Status VolumeBoundary::onFace(const MeshAttData& face, Work work) const {
    if (highlight_)
        highlightEntity(face.id(), true);
    if (work() != Status::Ok) {
        noteFailedEntity(face.id());
        return Status::Failed;
    }
    if (highlight_)
        highlightEntity(face.id(), false);
    return Status::Ok;
}

Status VolumeBoundary::meshFaces() {
    TS_TRY(checkSubEntities());
    entityModes.improvementPassCounter = 0;

    // The running sum over the faces done so far. It is compared after each face, so a mismatch is
    // pinned to the face where it first shows.
    int expected = 0;
    for (std::size_t i = 0; i < faceOrder_.size(); ++i) {
        announceShare(i, faceOrder_.size(), stage::kMeshFaces);
        MeshAttData& face = faceOrder_[i]->resolved();
        if (face.isSuppressed())
            continue;
        if (!face.getMBE2List()) {
            face.setMeshChanged(false);
            TS_TRY(onFace(face, [&] { return meshFace(face.id(), sizer_); }));
            // Meshing a face may split the edges that it shares, and with them triangles of the earlier faces.
            expected = listedTriangles(i);
        }
        // After a fresh mesh, `expected` was recounted for the i faces before this one, so this
        // face is added once in both cases.
        expected += triangleCount(face);
        if (expected != MBE2::getCount()) {
            noteFailedEntity(face.id());
            return fail(kVolumeMeshing, 0, kCountMismatch);
        }
    }
    announceProgress(100, stage::kMeshFaces);
    return Status::Ok;
}

Status VolumeBoundary::checkSubEntities() const {
    for (const QelUse& use : volume_.downUses()) {
        if (use.usedEntity().dimension() < kFaceDimension)
            return fail(kVolumeMeshing, 0, " Only internal faces are currently allowed");
        if (use.usedEntity().dimension() > kFaceDimension)
            return fail(kVolumeMeshing, 0, " Volume cannot have volume as topo sub entity ");
    }
    return Status::Ok;
}

int VolumeBoundary::listedTriangles(std::size_t faceCount) const {
    int count = 0;
    for (const MeshAttData* face : std::span(faceOrder_).first(faceCount))
        count += triangleCount(*face);
    return count;
}

// Each pass improves single faces and then lets the driver work on the whole surface, which may
// call for improvement again. With a limit of 5 the driver can run in passes 0 to 4; if it still
// reports a change in pass 4, pass 5 improves and gathers once more without it. The factor goes 1,
// 0.25, 0.0625 and so on.
Status VolumeBoundary::cleanUp(PointerList<MBE2>& boundaryFaces) {
    constexpr double kLeniencyPerPass = 0.25;
    if (dumpEachPass_)
        TS_TRY(dumpAllMBE2s());

    const double passLimit = cleanUpPassLimit();
    double cleanUpFactor = 1.0;
    bool changed = true;
    for (int pass = 0; changed; ++pass, cleanUpFactor *= kLeniencyPerPass) {
        ++entityModes.improvementPassCounter;
        TS_TRY(improveFaces());
        if (listedTriangles(faceOrder_.size()) != MBE2::getCount())
            return fail(kVolumeMeshing, 0, kCountMismatch);
        // Gathered anew in each pass, because the improvement and the driver may replace triangles
        // to which the old list points.
        TS_TRY(gatherBoundaryFaces(boundaryFaces));
        if (dumpEachPass_)
            TS_TRY(dumpMBE2List(boundaryFaces));

        // Reset before the limit is tested: when the driver is not run, the loop has to end.
        changed = false;
        if (pass < passLimit)
            TS_TRY(PafloDriver().run(cleanUpFactor, boundaryFaces, changed, pass));
    }
    freeze(boundaryFaces);
    return Status::Ok;
}

Status VolumeBoundary::improveFaces() {
    announceProgress(0, stage::kCleanFaces);
    for (std::size_t i = 0; i < faceOrder_.size(); ++i) {
        announceShare(i, faceOrder_.size(), stage::kCleanFaces);
        MeshAttData& face = faceOrder_[i]->resolved();
        // A changed face is improved without asking whether it is acceptable; an unchanged one
        // only when it is not.
        if (face.isSuppressed() || (!face.isMeshChanged() && isFaceMeshAcceptable(face.id()).acceptable))
            continue;
        TS_TRY(onFace(face, [&] { return improveFace(face); }));
        face.setMeshChanged(false);
    }
    announceProgress(100, stage::kCleanFaces);
    return Status::Ok;
}

// Repairs the present mesh first and meshes the face anew only if that was not enough. A face with
// collapsed slivers is left as the post-processing made it, even when it is not acceptable.
Status VolumeBoundary::improveFace(const MeshAttData& face) {
    TS_TRY(postProcessFaceMesh(face.id(), face.box().diagonal(), {}, &sizer_));
    if (isFaceMeshAcceptable(face.id()).acceptable || face.hasCollapsedSlivers())
        return Status::Ok;
    TS_TRY(remeshFace(face.id(), sizer_));
    if (!isFaceMeshAcceptable(face.id()).acceptable)
        return fail(kVolumeMeshing, 0, " Cannot face mesh to an acceptable level");
    return Status::Ok;
}

// The uses are read first and the sides set afterwards, so a face without a list makes this fail
// before any triangle's sides are touched.
Status VolumeBoundary::gatherBoundaryFaces(PointerList<MBE2>& boundaryFaces) const {
    struct UsedFace {
        const PointerList<MBE2>* triangles;
        int growthSide;
    };
    std::vector<UsedFace> usedFaces;
    boundaryFaces.reset();
    for (const QelUse& use : volume_.downUses()) {
        MeshAttData& used = attributeOf(use.usedEntity());
        if (used.isSuppressed())
            continue;
        // The master may run opposite to the used face, which flips the side: a use of the same
        // sense gives side 1, but side 0 when `reversed` is set.
        const auto [face, reversed] = used.resolveMaster();
        if (!face->getMBE2List()) {
            noteFailedEntity(face->id());
            return fail(kVolumeMeshing, 0, " Face has no MBE2 list ");
        }
        // Side 0 is that of the face's normal, which a use of the same sense has pointing out of the material.
        usedFaces.push_back({face->getMBE2List(), use.sense() != reversed ? 1 : 0});
        boundaryFaces.appendAll(*face->getMBE2List());
    }
    boundaryFaces.sortUnique();

    // A face that is used from both sides ends with both open.
    for (MBE2* triangle : boundaryFaces) {
        // All sides are closed in a loop of their own before any is opened. Done use by use, the
        // second use of a face would close the side that the first had opened.
        triangle->setGrowOnSide(0, false);
        triangle->setGrowOnSide(1, false);
    }
    for (const auto& [triangles, growthSide] : usedFaces)
        for (MBE2* triangle : *triangles)
            triangle->setGrowOnSide(growthSide, true);
    return Status::Ok;
}

} // namespace tessara::mesher
