// The supports of a `LoadPlacer` that work in local frames.

#include "mesher/attributes/run_state.h"
#include "mesher/geometry/surface.h"
#include "mesher/loads/transfer/load_placer.h"
#include "mesher/loads/transfer/nodal_loads.h"
#include "mesher/loads/transfer/node_frame.h"

namespace tessara::mesher {

namespace {

/// The unit axis; nothing for a face that is no cylinder.
std::optional<Vector3> cylinderAxis(Topoid face) {
    const QelEntity& entity = findAttribute(face)->entity();
    if (entity.geomType() != GeomType::Cylinder)
        return std::nullopt;
    return Vector3(entity.dataAs<QelCylinderData>()->axis()).normalized();
}

/// The frame of a node that lies on one supported face.
struct FaceFrame {
    std::int32_t node;
    Vector3 normal;  ///< local X
    Vector3 tangent; ///< local Z; on a cylinder, its axis
};

/// Where the node belongs on the model. Tangent faces agree in their normals only on their common edge, from which a
/// mid-side node may have been drawn toward its chord.
Point3 positionOnModel(const LoadedMesh& mesh, std::int32_t node) {
    const QelEntity& entity = findAttribute(mesh.topoidOf(node))->entity();
    if (entity.dimension() != kEdgeDimension || !entity.curveGeom())
        return mesh.position(node);
    return Point3(entity.curveGeom()->project(mesh.position(node).copyOut(), kNoStart).point);
}

/// Of unit length.
Status findNormal(const MeshAttData& face, const Point3& position, Vector3& normal) {
    const Surface* surface = face.surface();
    if (!surface)
        return fail();
    // The mesher projects onto a NURBS surface only to 1e-4 of its size, too coarsely to tell which faces are tangent.
    // Elsewhere its normal serves unless it vanishes at the point, as at a singular point of the surface; the host's
    // surface, which has its own parametrisation there, is asked before the support fails for want of a normal.
    if (surface->surfaceKind() != SurfaceKind::Nurbs) {
        SurfacePoint nearest;
        TS_TRY(surface->projectWithNormal(kNoStartUv, position, nearest, normal));
        if (normal.normalize())
            return Status::Ok;
    }
    const QelSurfaceGeom& exact = *face.entity().surfaceGeom();
    const Uv uv = exact.project(position.copyOut(), kNoStartUv).uv;
    normal = Vector3(exact.normal(uv.u, uv.v)) * (face.entity().sameSense() ? 1.0 : -1.0);
    return normal.normalize() ? Status::Ok : fail();
}

Status findFaceFrames(const LoadedMesh& mesh, Topoid face, std::vector<FaceFrame>& frames) {
    const std::optional<Vector3> axis = cylinderAxis(face);
    for (const std::int32_t node : mesh.nodesOn(face)) {
        Vector3 normal;
        TS_TRY(findNormal(*findAttribute(face), positionOnModel(mesh, node), normal));
        frames.push_back({node, normal, axis ? *axis : perpendicularTo(normal)});
    }
    return Status::Ok;
}

} // namespace

Status LoadPlacer::constrainFaceNormal(Topoid face) {
    std::vector<FaceFrame> frames;
    // A node without its normal would be left free, and the support would look placed while it held nothing there.
    if (findFaceFrames(mesh_, face, frames) != Status::Ok) {
        reportUnplacedLoad(face, " The normal of the supported face cannot be found ");
        return fail();
    }
    for (const auto& [node, normal, tangent] : frames) {
        if (table_.getNodeFrame(node)) {
            holdFurtherDirection(table_, node, normal);
        } else {
            setFrame(table_, node, normal, tangent);
            table_.constrainX(node, 0.0);
        }
    }
    return Status::Ok;
}

Status LoadPlacer::constrainFaceAxial(Topoid cylinder) {
    const std::optional<Vector3> axis = cylinderAxis(cylinder);
    if (!axis) {
        reportUnplacedLoad(cylinder, " The supported face is no cylinder, so it has no axis ");
        return fail();
    }
    for (const std::int32_t node : mesh_.nodesOn(cylinder))
        if (table_.getNodeFrame(node))
            holdFurtherDirection(table_, node, *axis);
    return Status::Ok;
}

Status LoadPlacer::setFaceNodeFrames(Topoid face) {
    std::vector<FaceFrame> frames;
    TS_TRY(findFaceFrames(mesh_, face, frames));
    for (const auto& [node, normal, tangent] : frames)
        table_.setNodeFrame(node, anglesOfAxes(normal, tangent.cross(normal), tangent));
    return Status::Ok;
}

} // namespace tessara::mesher
