#include "mesher/volume/pipeline/finish_volume.h"

#include "mesher/attributes/options.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/pointer_queue.h"
#include "mesher/foundation/scoped_value.h"
#include "mesher/volume/improve/jacobian_sign.h"
#include "mesher/volume/improve/post_process_volume.h"

namespace tessara::mesher {

namespace {

constexpr int kSmoothingPasses = 10;
constexpr double kSmoothingImprovementLimit = 0.025;

void setImprovementParameters(double volumeDiagonal) {
    const double leastMove = getMesherParameter(Parameter::SmoothingToleranceFactor) * volumeDiagonal;
    mesherParameters().maxSmoothingPasses = kSmoothingPasses;
    setMesherParameter(Parameter::MinSquaredSmoothingMove, leastMove * leastMove);
    setMesherParameter(Parameter::SmoothingImprovementLimit, kSmoothingImprovementLimit);
}

Status releaseTriangles() {
    // The edges are to outlast their triangles; they go in their own turn.
    for (MBE1* edge : MBE1::getRegistry())
        edge->setDeletable(false);
    for (MBE2* face : MBE2::getRegistry()) {
        face->setDeletable(true);
        face->setOnModelFace(false);
        TS_TRY(face->release());
    }
    return Status::Ok;
}

Status releaseEdgesAndNodes() {
    for (MBE1* edge : MBE1::getRegistry()) {
        edge->setDeletable(true);
        edge->setOnModelEdge(false);
        edge->setNearCrease(false);
        TS_TRY(edge->release());
    }
    for (MBE0* node : MBE0::getRegistry())
        TS_TRY(node->release());
    return Status::Ok;
}

void emptyMeshLists(const CellList& faces) {
    for (const QelEntity* face : faces) {
        if (PointerList<MBE2>* triangles = attributeOf(*face).getMBE2List())
            triangles->reset();
        for (const QelEntity* edge : cellClosure(*face, kEdgeDimension))
            if (PointerList<MBE1>* edges = attributeOf(*edge).getMBE1List())
                edges->reset();
        for (const QelEntity* vertex : cellClosure(*face, kVertexDimension))
            attributeOf(*vertex).replaceMBE0(nullptr);
    }
}

} // namespace

Status finishVolumeMesh(Topoid volume, PointerList<MBE3>& tets) {
    const MeshAttData* attribute = findAttribute(volume);
    if (!attribute)
        return fail();
    setImprovementParameters(attribute->box().diagonal());

    PointerQueue<MBE3> queue;
    tets.toQueue(queue);
    tets.reset();
    setMesherOption(Option::ImprovingVolume, true);
    const Status improved = postProcessVolumeMesh(volume, TetQualityMode::Element, queue);
    setMesherOption(Option::ImprovingVolume, false);
    if (improved != Status::Ok) {
        TS_TRY(releaseAllTets());
        return fail();
    }
    tets = queue.toList();
    return Status::Ok;
}

Status releaseAllTets() {
    const ScopedValue silence(entityModes.notify, false);
    for (MBE3* tet : MBE3::getRegistry())
        TS_TRY(tet->release());
    return Status::Ok;
}

Status discardVolumeMesh(const CellList& faces) {
    emptyMeshLists(faces);
    MBE::disableNotify();
    const bool released = releaseTriangles() == Status::Ok && releaseEdgesAndNodes() == Status::Ok;
    MBE::enableNotify();
    return released ? Status::Ok : fail();
}

void noteFailureAt(const MBE0& node) {
    TopoidSet entities;
    if (runState().cancelFlag || node.collectTopoids(entities) != Status::Ok)
        return;
    for (const Topoid entity : entities) {
        noteFailedEntity(entity);
        highlightEntity(entity, true);
    }
}

Status checkElements(const PointerList<MBE3>& tets) {
    for (MBE3* tet : tets) {
        if (tet->updateShapeMetric() == Status::Ok && hasPositiveJacobian(*tet))
            continue;
        for (const MBE0* corner : tet->getMBE0s())
            noteFailureAt(*corner);
        return fail();
    }
    return Status::Ok;
}

} // namespace tessara::mesher
