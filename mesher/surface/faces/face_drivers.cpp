/*
 * Drives the triangulation of a face in three ways: planar, curved, and a repair of a curved face
 * that keeps its good triangles. Each loads a workspace with edges, lets the triangulator run on
 * the set built from it, and passes the outcome to a common last step that stores the triangles
 * and then either improves or deletes them. The repair has a stricter order: mark sides, load
 * edges and triangles, release the bad region, and only then sort the front.
 */
#include "mesher/surface/faces/face_drivers.h"

#include "mesher/attributes/parameters.h"
#include "mesher/entities/gather.h"
#include "mesher/geometry/surface.h"
#include "mesher/surface/faces/face_workspace.h"
#include "mesher/surface/faces/mesh_face.h"
#include "mesher/surface/faces/post_process_face.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

// The angle limit must be in radians for the cosine, and a wider limit gives a smaller minimum.
// The distance is squared to match squared distances: a tolerance of 0.1 becomes 0.01.
SurfaceFit surfaceFit(bool nurbsStartUp) {
    const double tolerance = getMesherParameter(Parameter::ChordalTolerance);
    return {.cosMin = std::cos(getMesherParameter(Parameter::AngleLimit)),
            .nearDistance2 = tolerance * tolerance,
            .nurbsStartUp = nurbsStartUp};
}

/// Keeps and improves the triangles of a run that succeeded, and releases those of one that failed.
Status finishFace(MeshAttData& face, FaceWorkspace& workspace, Status triangulation, const Sizer& sizer) {
    // Storing comes before the status is looked at, because a failed run may have left triangles
    // too, and deletion is given nothing but the face's id.
    TS_TRY(workspace.storeFaceTriangles());
    if (triangulation != Status::Ok) {
        TS_TRY(deleteFaceMesh(face.id()));
        // Deleting well does not make the run a success, so the caller still learns of the
        // failure.
        return Status::Failed;
    }
    TS_TRY(postProcessFaceMesh(face.id(), face.box().diagonal(), {.failIfUnfixed = true}, &sizer));
    return Status::Ok;
}

/// Opens and fills those sides of the edge on which the face has a triangle, so that releasing one opens the front.
Status markCoveredSides(MBE1& edge, Topoid face) {
    std::array<bool, 2> covered{};
    for (const MBE2* triangle : edge.getMBE2List()) {
        if (triangle->getTopoid() != face)
            continue;
        const auto use = triangle->findMBE1(edge);
        if (!use)
            return fail();
        const int side = use->sense ? 0 : 1;
        // The exchange returns the former value, so a second triangle of this face on the same
        // side is an error.
        if (std::exchange(covered[side], true))
            return fail();
    }
    // Both flags are written for both sides, so nothing stays from an earlier run. An edge between
    // two triangles of the face ends up open and filled on both sides, one with a single triangle
    // only on that side.
    for (const int side : {0, 1}) {
        edge.setSideOpen(side, covered[side]);
        edge.setSideFilled(side, covered[side]);
    }
    if (edge.getTopoid() != face)
        edge.setOnModelEdge(true);
    return Status::Ok;
}

/// The triangles of the face that share a node with one below the least acceptable quality.
PointerList<MBE2> badRegion(const PointerList<MBE2>& triangles, Topoid face) {
    PointerList<MBE2> region;
    for (const MBE2* triangle : triangles)
        if (triangle->getQuality() < getMesherParameter(Parameter::MinTriangleQuality))
            for (const MBE0* node : triangle->getMBE0s())
                region.appendAll(node->getMBE2List());
    // Nodes on the boundary bring in triangles of neighbouring faces, and a triangle is found once
    // for each node it shares. The first must not be released here, and none may be released
    // twice.
    region.removeIf([&](const MBE2* triangle) { return triangle->getTopoid() != face; });
    region.sortUnique();
    return region;
}

/// The hard nodes that no edge inside the face reaches.
PointerList<MBE0> freeHardNodes(PointerList<MBE0> hardNodes, Topoid face) {
    // Works on its own copy of the list, so the caller's hard nodes stay complete.
    hardNodes.removeIf([&](const MBE0* node) {
        return std::ranges::any_of(node->getMBE1List(), [&](const MBE1* edge) { return edge->getTopoid() == face; });
    });
    return hardNodes;
}

} // namespace

Status meshPlanarFace(MeshAttData& face, const PointerList<MBE0>& hardNodes, const PointerList<MBE1>& boundaryEdges,
                      const Sizer& sizer) {
    Point3 origin;
    Vector3 normal;
    // A plane has the same normal everywhere, so any parameters would do.
    TS_TRY(face.surface()->evaluateNormal({0.0, 0.0}, origin, normal));

    FaceWorkspace workspace(face);
    TS_TRY(workspace.addEdges(boundaryEdges));
    const Status status =
        Triangle(face.id()).Trian2D(workspace.triangulationSet(hardNodes, sizer), normal.normalized());
    return finishFace(face, workspace, status, sizer);
}

Status meshCurvedFace(MeshAttData& face, const PointerList<MBE0>& hardNodes, const PointerList<MBE1>& boundaryEdges,
                      const Sizer& sizer) {
    FaceWorkspace workspace(face);
    TS_TRY(workspace.addEdges(boundaryEdges));
    const Status status =
        Triangle(face.id()).Trian3D(workspace.triangulationSet(hardNodes, sizer), surfaceFit(/*nurbsStartUp=*/true));
    return finishFace(face, workspace, status, sizer);
}

Status remeshCurvedFace(MeshAttData& face, const PointerList<MBE2>& oldTriangles, const PointerList<MBE0>& hardNodes,
                        const Sizer& sizer) {
    const PointerList<MBE1> edges = gatherMBE1sOfMBE2List(oldTriangles);
    // Without old edges there is nothing to repair, and this counts as success.
    if (edges.empty())
        return Status::Ok;
    for (MBE1* edge : edges)
        TS_TRY(markCoveredSides(*edge, face.id()));

    FaceWorkspace workspace(face);
    TS_TRY(workspace.addEdges(edges));
    // Every side that was just marked open is also filled by an old triangle, so the front has to
    // start empty. Releasing triangles afterwards is what puts edges on it.
    TS_TRY(workspace.clearFront());
    TS_TRY(workspace.addTriangles(oldTriangles));
    // The region is worked out in full before the first release, so the loop does not depend on
    // neighbour lists that change as triangles go.
    for (MBE2* triangle : badRegion(oldTriangles, face.id()))
        TS_TRY(triangle->release());
    TS_TRY(workspace.sortFront());

    // Worked out after the releases, so that each hard node is judged by the edges that are still
    // there.
    const PointerList<MBE0> freeNodes = freeHardNodes(hardNodes, face.id());
    const Status status =
        Triangle(face.id()).Trian3D(workspace.triangulationSet(freeNodes, sizer), surfaceFit(/*nurbsStartUp=*/false));
    return finishFace(face, workspace, status, sizer);
}

} // namespace tessara::mesher
