/*
 * Meshes one face from its prepared boundary, refills its bad regions, releases its triangles, and
 * judges the result. Meshing and remeshing both look up the face's attribute, return Ok at once
 * when there is nothing to do, and otherwise hold the hard nodes alive while a driver works. The
 * attribute's triangle list is the state they share: meshing needs it missing or empty, remeshing
 * needs it filled. A failure in either is recorded against the face.
 */
#include "mesher/surface/faces/mesh_face.h"

#include "mesher/attributes/options.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/keep_alive.h"
#include "mesher/foundation/metric_sort.h"
#include "mesher/geometry/surface.h"
#include "mesher/surface/faces/face_boundary.h"
#include "mesher/surface/faces/face_drivers.h"
#include "mesher/surface/sizer.h"

#include <algorithm>
#include <utility>

namespace tessara::mesher {

namespace {

/// How far a mid-side point may stand off the plane of its triangle's corners, in chords of its edge.
constexpr double kMaxRelativeBulge = 0.4;

bool hasTriangles(const MeshAttData& face) {
    return face.getMBE2List() && !face.getMBE2List()->empty();
}

Status meshFromBoundary(MeshAttData& face, Sizer& sizer) {
    if (!face.getMBE2List())
        TS_TRY(face.setMBE2List());
    if (!face.surface())
        return fail(" face meshing ", 0, " Face has no geometry ");

    PointerList<MBE0> hardNodes;
    TS_TRY(collectHardNodes(face, hardNodes));
    // Nothing but their triangles would otherwise hold these nodes, and their vertices point to them.
    const KeepAlive<MBE0> heldNodes(hardNodes);
    FaceBoundary boundary;
    TS_TRY(prepareFaceBoundary(face, boundary));
    // No edges left is a success without triangles, and returns before the search size and the
    // surface mode are set here.
    if (boundary.edges.empty())
        return Status::Ok;

    sizer.setSearchSize(boundary.box.diagonal() * getMesherParameter(Parameter::SizerSearchFactor));
    setMesherOption(Option::SurfaceMode, true);
    // The drivers feed the front in list order, so the sort has to come before either of them is
    // called.
    sortPointerListOnMetric(boundary.edges);
    // A changed boundary need not lie in the plane.
    if (face.surface()->surfaceKind() == SurfaceKind::Plane && !face.isBoundaryChanged())
        return meshPlanarFace(face, hardNodes, boundary.edges, sizer);
    return meshCurvedFace(face, hardNodes, boundary.edges, sizer);
}

Status meshBadRegions(MeshAttData& face, const Sizer& sizer) {
    PointerList<MBE0> hardNodes;
    TS_TRY(collectHardNodes(face, hardNodes));
    const KeepAlive<MBE0> heldNodes(hardNodes);
    // The driver expects the face's list to be empty, so the old triangles move to a local list.
    // Nothing puts them back if the driver fails.
    const PointerList<MBE2> oldTriangles = std::exchange(*face.getMBE2List(), {});
    return remeshCurvedFace(face, oldTriangles, hardNodes, sizer);
}

// The default argument is evaluated where `failOn` is called, so the failure names the line in
// `meshFace` or `remeshFace`, not this helper.
Status failOn(Topoid face, const std::source_location& where = std::source_location::current()) {
    noteFailedEntity(face);
    return fail(where);
}

} // namespace

Status meshFace(Topoid face, Sizer& sizer) {
    MeshAttData& attribute = *findAttribute(face);
    if (attribute.isSuppressed() || hasTriangles(attribute))
        return Status::Ok;
    return meshFromBoundary(attribute, sizer) == Status::Ok ? Status::Ok : failOn(face);
}

Status remeshFace(Topoid face, const Sizer& sizer) {
    MeshAttData& attribute = *findAttribute(face);
    if (attribute.isSuppressed() || !hasTriangles(attribute) || !attribute.surface())
        return Status::Ok;
    return meshBadRegions(attribute, sizer) == Status::Ok ? Status::Ok : failOn(face);
}

Status deleteFaceMesh(Topoid face) {
    // The list is emptied before the first release, so the attribute never lists a triangle that
    // has been released.
    if (PointerList<MBE2>* triangles = findAttribute(face)->getMBE2List())
        for (MBE2* triangle : std::exchange(*triangles, {}))
            TS_TRY(triangle->release());
    return Status::Ok;
}

FaceVerdict isFaceMeshAcceptable(Topoid face) {
    FaceVerdict verdict;
    const PointerList<MBE2>* triangles = findAttribute(face)->getMBE2List();
    if (!triangles)
        return verdict;
    // The search stops at the first unacceptable triangle. With a limit of 0.2 and qualities 0.8,
    // 0.1, 0.05, the reported minimum is 0.1. A quality equal to the limit passes.
    verdict.acceptable = std::ranges::none_of(*triangles, [&](const MBE2* triangle) {
        verdict.minimumQuality = std::min(verdict.minimumQuality, triangle->getQuality());
        return triangle->getQuality() < getMesherParameter(Parameter::MinTriangleQuality) ||
               triangle->getMaxRelativeBulge() > kMaxRelativeBulge ||
               triangle->getMaxMidPointOffset() > getMesherParameter(Parameter::ChordalTolerance);
    });
    return verdict;
}

} // namespace tessara::mesher
