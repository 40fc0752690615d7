#pragma once

#include "mesher/entities/host_mesh/mesh_import.h"

namespace tessara::mesher {

/// What has to change in a host mesh for it to match the entities that were read from it and then refined. Corners and
/// mid-side nodes that are new take the indices that fell free before any is appended; free indices left over keep
/// their old nodes, which no element uses.
///
/// Call `computeNodeDelta`, then `computeElementDelta`; the getters then hand the results over.
class MBEtoTSmeshDelta {
public:
    /// Host nodes, and the index that each is to have.
    struct IndexedNodes {
        MeshNodes nodes;
        std::vector<std::int32_t> indices;
    };

    /// `tets`, `edges` and `nodes` are the whole refined mesh. `mesh` and `import`, which has read it, are borrowed.
    MBEtoTSmeshDelta(const ITSMesh& mesh, PointerList<MBE3> tets, PointerList<MBE1> edges, PointerList<MBE0> nodes,
                     const TSmeshtoMBE& import)
        : mesh_(mesh), tets_(std::move(tets)), edges_(std::move(edges)), nodes_(std::move(nodes)), import_(import) {}

    Status computeNodeDelta();
    Status computeElementDelta();

    /// Old element indices, ascending.
    const std::vector<std::int32_t>& getRemovedElements() const { return removedElements_; }
    // These three give their objects away.
    MeshElements getNewElements() { return std::move(newElements_); }
    IndexedNodes getReplacedNodes() { return std::move(replaced_); }
    IndexedNodes getAddedNodes() { return std::move(added_); }
    /// 0 for a mesh without volume.
    double getBoundaryVolumeRatio() const { return boundaryVolumeRatio(tets_).value_or(0.0); }
    /// Of the whole refined boundary.
    Status getBoundaryTriangles(std::vector<std::int32_t>& triangles) const {
        return listBoundaryTriangles(numbers_, triangles);
    }

private:
    const ITSMesh& mesh_;
    PointerList<MBE3> tets_;
    PointerList<MBE1> edges_;
    PointerList<MBE0> nodes_;
    const TSmeshtoMBE& import_;

    HostNodeNumbers numbers_;
    IndexedNodes replaced_;
    IndexedNodes added_;
    std::vector<std::int32_t> removedElements_;
    MeshElements newElements_;
};

/// Computes the whole delta from `mesh` to `tets` and only then hands it to `update`, which a failure leaves untouched.
Status deliverMeshDelta(const ITSMesh& mesh, const TSmeshtoMBE& import, const PointerList<MBE3>& tets,
                        TSmeshUpdate& update);

} // namespace tessara::mesher
