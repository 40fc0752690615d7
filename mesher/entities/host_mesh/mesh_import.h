#pragma once

#include "interfaces/host_model.h"
#include "mesher/entities/host_mesh/host_form.h"
#include "mesher/foundation/pointer_queue.h"

namespace tessara::mesher {

/// Rebuilds a host mesh as entities of the current run, classified by the topoids of its nodes and entered in the
/// attributes as meshing would have left them. The entities outlive the converter, also after a failure.
class TSmeshtoMBE {
public:
    /// Both are borrowed.
    TSmeshtoMBE(const ITSMesh& mesh, const QelModelRoot& modelRoot) : mesh_(mesh), modelRoot_(modelRoot) {}

    /// Fails for a mesh that is malformed or names entities that the body does not have, and when the run has
    /// tetrahedra already.
    Status buildMBEs();

    // The tetrahedra in the order of the elements.
    void getMBE3Queue(PointerQueue<MBE3>& queue) const { tets_.toQueue(queue); }
    PointerList<MBE3> copyMBE3List() const { return tets_; }

    // The host's index of each entity that was read; an edge has that of its mid-side node.
    const HostNodeNumbers& nodeNumbers() const { return numbers_; }
    const HostIndexMap<MBE0>& getMBE0IdMap() const { return numbers_.corners; }
    const HostIndexMap<MBE1>& getMBE1IdMap() const { return numbers_.mids; }
    const HostIndexMap<MBE3>& getMBE3IdMap() const { return elementIndexById_; }
    const HostIndexMap<MBE0>& getMBE0IndexMap() const { return getMBE0IdMap(); }
    const HostIndexMap<MBE1>& getMBE1IndexMap() const { return getMBE1IdMap(); }

private:
    using ElementNodes = std::span<const std::int32_t>;

    Status checkMesh() const;
    Status makeNodes();
    Status makeEdges();
    Status makeFaces();
    Status makeTets();
    Status makeMeshEdge(MBE0& a, MBE0& b, std::int32_t midIndex);
    /// The normal of `corners` points into an element; `shared` says that another lies on the other side.
    Status makeMeshFace(std::array<MBE0*, 3> corners, bool shared);

    MBE0& cornerOf(ElementNodes element, int corner) const { return *mbe0ByNodeIndex_[element[corner]]; }

    const ITSMesh& mesh_;
    const QelModelRoot& modelRoot_;
    Topoid bodyId_ = 0;
    PointerList<MBE3> tets_;
    std::vector<MBE0*> mbe0ByNodeIndex_; ///< null for a mid-side node
    HostNodeNumbers numbers_;
    HostIndexMap<MBE3> elementIndexById_;
};

} // namespace tessara::mesher
