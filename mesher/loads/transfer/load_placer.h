#pragma once

#include "interfaces/load_table.h"
#include "interfaces/loads.h"
#include "mesher/loads/transfer/loaded_mesh.h"

namespace tessara::mesher {

/// Puts one load or support on the nodes of one vertex, edge or face, which must have a mesh. Values are global and in
/// the drawing's units.
class LoadPlacer {
public:
    /// The table is borrowed.
    LoadPlacer(const LoadedMesh& mesh, NodalLoadTable& table) : mesh_(mesh), table_(table) {}

    // Of the mesh, by the rules that integrate the loads, so that a force divided by one arrives in full. The flat
    // triangles of a curved face are smaller than the curved elements that carry the load, and the mesh of an edge can
    // be much shorter than its curve, where the mesher has merged it with a neighbour.
    double faceArea(Topoid face) const;
    double edgeLength(Topoid edge) const;

    // Forces, which add to those that the nodes have.

    void applyVertexForce(Topoid vertex, const Vector3& force);
    void applyEdgeForce(Topoid edge, const Vector3& forcePerLength);
    void applyFaceTraction(Topoid face, const Vector3& forcePerArea);
    /// A positive pressure pushes against the normal of the face.
    void applyFacePressure(Topoid face, double pressure);
    /// The force of a pin on the wall of a full round hole: its axial part spread evenly, its radial part over the half
    /// that faces it. Fails on any other face.
    Status applyBearingLoad(Topoid face, const Vector3& force);
    /// Only records the moment and the face's nodes. Fails when a moment other than 0 has no axis.
    Status applyFaceMoment(Topoid face, double moment, Vector3 axis);

    // Prescribed displacements. A fixed support replaces what the nodes held before; a displacement holds its axes
    // beside it, and fails, naming its entity, where it would move a node along what is held there already.

    void fixVertex(Topoid vertex) { fix(vertex); }
    void fixEdge(Topoid edge) { fix(edge); }
    void fixFace(Topoid face) { fix(face); }
    Status applyVertexDisplacement(Topoid vertex, const FlaggedVector& value) { return displace(vertex, value); }
    Status applyEdgeDisplacement(Topoid edge, const FlaggedVector& value) { return displace(edge, value); }
    Status applyFaceDisplacement(Topoid face, const FlaggedVector& value) { return displace(face, value); }

    // Supports that let a face slide. They give its nodes frames, so they must precede the prescribed displacements.

    /// Holds each node along the normal of the face, in addition to what other faces hold there.
    Status constrainFaceNormal(Topoid face);
    /// After `constrainFaceNormal`, holds the nodes of a cylinder along its axis too.
    Status constrainFaceAxial(Topoid cylinder);
    void addFaceNodeGroup(Topoid face) { table_.addNodeGroup(mesh_.nodesOn(face)); }
    /// Gives each node the frame that `constrainFaceNormal` would start with; constraints and forces are not touched.
    Status setFaceNodeFrames(Topoid face);

private:
    void fix(Topoid entity);
    Status displace(Topoid entity, const FlaggedVector& displacement);
    void addForces(std::span<const std::int32_t> nodes, std::span<const Vector3> forces);

    LoadedMesh mesh_;
    NodalLoadTable& table_;
};

} // namespace tessara::mesher
