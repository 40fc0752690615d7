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

/// Stands in for the normal at a point where the surface has none, such as the pole of a NURBS surface.
Vector3 meanTriangleNormal(const LoadedMesh& mesh, Topoid face, std::int32_t node) {
    Vector3 sum;
    for (const auto& [nodes, at] : mesh.trianglesOn(face))
        if (std::ranges::find(nodes, node) != nodes.end())
            sum += (at[1] - at[0]).cross(at[2] - at[0]);
    return sum;
}

Status findFaceFrames(const LoadedMesh& mesh, Topoid face, std::vector<FaceFrame>& frames) {
    const Surface* surface = findAttribute(face)->surface();
    if (!surface)
        return fail();
    const std::optional<Vector3> axis = cylinderAxis(face);
    for (const std::int32_t node : mesh.nodesOn(face)) {
        SurfacePoint nearest;
        Vector3 normal;
        TS_TRY(surface->projectWithNormal(kNoStartUv, mesh.position(node), nearest, normal));
        if (normal.squaredLength() == 0.0)
            normal = meanTriangleNormal(mesh, face, node);
        if (!normal.normalize())
            return fail();
        frames.push_back({node, normal, axis ? *axis : perpendicularTo(normal)});
    }
    return Status::Ok;
}

} // namespace

Status LoadPlacer::constrainFaceNormal(Topoid face) {
    std::vector<FaceFrame> frames;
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

void LoadPlacer::constrainFaceAxial(Topoid cylinder) {
    const Vector3 axis = cylinderAxis(cylinder).value();
    for (const std::int32_t node : mesh_.nodesOn(cylinder))
        if (table_.getNodeFrame(node))
            holdFurtherDirection(table_, node, axis);
}

Status LoadPlacer::setFaceNodeFrames(Topoid face) {
    std::vector<FaceFrame> frames;
    TS_TRY(findFaceFrames(mesh_, face, frames));
    for (const auto& [node, normal, tangent] : frames)
        table_.setNodeFrame(node, anglesOfAxes(normal, tangent.cross(normal), tangent));
    return Status::Ok;
}

} // namespace tessara::mesher
