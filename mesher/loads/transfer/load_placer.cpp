/*
 * Turns a load or support on one model entity into entries of the nodal table. Distributed loads
 * are integrated element by element and added up, so a node shared by several elements collects a
 * share from each, while supports and displacements visit each distinct node once. The entity must
 * have passed `LoadedMesh::hasMesh`, because its attribute is dereferenced unchecked.
 */
#include "mesher/loads/transfer/load_placer.h"

#include "mesher/attributes/run_state.h"
#include "mesher/loads/transfer/nodal_loads.h"
#include "mesher/loads/transfer/node_frame.h"

namespace tessara::mesher {

// The consistent nodal shares of a unit traction along x sum to the integrated area, so a flat
// triangle of area 2 adds 2 in x.
double LoadPlacer::faceArea(Topoid face) const {
    double area = 0.0;
    for (const HostTriangle& element : mesh_.trianglesOn(face))
        for (const Vector3& share : faceVectorLoad(element.positions, {1.0, 0.0, 0.0}))
            area += share.x;
    return area;
}

double LoadPlacer::edgeLength(Topoid edge) const {
    double length = 0.0;
    for (const HostEdge& element : mesh_.edgesOn(edge))
        for (const Vector3& share : edgeLoad(element.positions, {1.0, 0.0, 0.0}))
            length += share.x;
    return length;
}

void LoadPlacer::applyVertexForce(Topoid vertex, const Vector3& force) {
    addForce(table_, mesh_.nodesOn(vertex).front(), force);
}

void LoadPlacer::applyEdgeForce(Topoid edge, const Vector3& forcePerLength) {
    for (const HostEdge& element : mesh_.edgesOn(edge))
        addForces(element.nodes, edgeLoad(element.positions, forcePerLength));
}

void LoadPlacer::applyFaceTraction(Topoid face, const Vector3& forcePerArea) {
    for (const HostTriangle& element : mesh_.trianglesOn(face))
        addForces(element.nodes, faceVectorLoad(element.positions, forcePerArea));
}

void LoadPlacer::applyFacePressure(Topoid face, double pressure) {
    // The minus is needed because `facePressureLoad` pushes along the triangles' normals, which
    // point as the face's does: a pressure of 5 on a face with normal +z pushes along -z.
    for (const HostTriangle& element : mesh_.trianglesOn(face))
        addForces(element.nodes, facePressureLoad(element.positions, -pressure));
}

Status LoadPlacer::applyFaceMoment(Topoid face, double moment, Vector3 axis) {
    // Without an axis a moment has no frame and would be recorded as noise; only a zero moment may do without one.
    if (!axis.isFinite() || !axis.normalize()) {
        if (moment == 0.0)
            return Status::Ok;
        reportUnplacedLoad(face, " The moment has no axis ");
        return fail();
    }
    Box box;
    for (const MBE2* triangle : *findAttribute(face)->getMBE2List())
        box.unite(triangle->getBox());
    // The axis becomes the frame's z; crossing it with `across` for y keeps the frame
    // right-handed.
    const Vector3 across = perpendicularTo(axis);
    table_.addMoment({.moment = moment,
                      .frame = anglesOfAxes(across, axis.cross(across), axis),
                      .nodes = mesh_.nodesOn(face),
                      .boxMin = box.minCorner().copyOut(),
                      .boxMax = box.maxCorner().copyOut()});
    return Status::Ok;
}

void LoadPlacer::fix(Topoid entity) {
    for (const std::int32_t node : mesh_.nodesOn(entity))
        fixNode(table_, node);
}

Status LoadPlacer::displace(Topoid entity, const FlaggedVector& displacement) {
    // Stops at the first refused node, leaving earlier nodes already held, so the table is of no
    // use after a failure.
    for (const std::int32_t node : mesh_.nodesOn(entity))
        if (!prescribeDisplacement(table_, node, displacement)) {
            // Either hold would override the other, and the answer would look sound with one of them gone.
            reportUnplacedLoad(entity, " The displacement moves a node along what a support or another displacement "
                                       "holds there ");
            return fail();
        }
    return Status::Ok;
}

// The two spans run in parallel, corners before mid-side nodes, and `forces` must be at least as
// long as `nodes`.
void LoadPlacer::addForces(std::span<const std::int32_t> nodes, std::span<const Vector3> forces) {
    for (std::size_t k = 0; k < nodes.size(); ++k)
        addForce(table_, nodes[k], forces[k]);
}

} // namespace tessara::mesher
