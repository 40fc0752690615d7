/*
 * Works out how the host mesh must change to match a refined set of tetrahedra, then hands the
 * changes over. Nodes are numbered first: those known from the import keep their index, and new
 * ones fill freed indices before extending the range. Elements and boundary triangles read these
 * shared numbers, so the node delta has to be computed before them.
 */
#include "mesher/entities/host_mesh/mesh_delta.h"

#include "mesher/attributes/parameters.h"
#include "mesher/entities/gather.h"

namespace tessara::mesher {

namespace {

Point3 hostPosition(const MBE0& node) {
    return node.getPosition();
}

Point3 hostPosition(const MBE1& edge) {
    return edge.getMidPoint();
}

std::vector<std::int32_t> unmarkedIndices(const std::vector<bool>& marks) {
    std::vector<std::int32_t> indices;
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (!marks[i])
            indices.push_back(static_cast<std::int32_t>(i));
    return indices;
}

/// The corners, or the edges, whose host node must be sent.
template <class Entity>
struct ChangedNodes {
    // Both cases send a node for an index within the old range, so one list serves them.
    std::vector<const Entity*> replaced; ///< moved, or new at an index that fell free
    std::vector<const Entity*> appended;
    std::vector<const Entity*> unnumbered;
};

/// Gives the nodes of the refined mesh their host indices.
class NodeNumbering {
public:
    // There is one flag for each old index, and appended nodes start right after the last: with 5
    // old nodes, the first gets index 5.
    NodeNumbering(const ITSMesh& mesh, HostNodeNumbers& numbers)
        : mesh_(mesh), numbers_(numbers), inUse_(mesh.getNodes().size()), nextAppended_(mesh.getNodeCount()) {}

    template <class Entity>
    ChangedNodes<Entity> keepOldIndices(const PointerList<Entity>& entities, const HostIndexMap<Entity>& oldIndices) {
        const double tolerance = getMesherParameter(Parameter::PointTolerance);
        ChangedNodes<Entity> changed;
        for (const Entity* entity : entities) {
            const std::optional<std::int32_t> index = oldIndices.find(*entity);
            if (!index) {
                changed.unnumbered.push_back(entity);
                continue;
            }
            numbers_.insert(*entity, *index);
            // Marked even when the node has moved, since it is then sent again under the same
            // index and no new node may take it.
            inUse_[*index] = true;
            // The largest coordinate difference decides. With a tolerance of 0.001, an offset of
            // (0.0005, 0, 0.002) counts as moved; a smaller shift is not sent, and the host keeps
            // its old coordinates.
            if ((hostPosition(*entity) - Point3(mesh_.getNodeCoordinates(*index))).maxAbsComponent() > tolerance)
                changed.replaced.push_back(entity);
        }
        return changed;
    }

    /// After `keepOldIndices` for both kinds.
    template <class Entity>
    void numberNewNodes(ChangedNodes<Entity>& changed) {
        for (const Entity* entity : changed.unnumbered) {
            // With old indices 0 to 4 of which 1 and 3 fell free, three new nodes get 1, 3 and 5.
            // The cursor only moves forward and carries over from corners to middles, so no free
            // index is given twice.
            while (nextFree_ < std::ssize(inUse_) && inUse_[nextFree_])
                ++nextFree_;
            const bool reused = nextFree_ < std::ssize(inUse_);
            numbers_.insert(*entity, reused ? nextFree_++ : nextAppended_++);
            (reused ? changed.replaced : changed.appended).push_back(entity);
        }
    }

private:
    const ITSMesh& mesh_;
    HostNodeNumbers& numbers_;
    std::vector<bool> inUse_; ///< by old index
    std::int32_t nextFree_ = 0;
    std::int32_t nextAppended_;
};

template <class Entity>
Status appendIndexedNodes(const std::vector<const Entity*>& entities, const HostNodeNumbers& numbers,
                          MBEtoTSmeshDelta::IndexedNodes& result) {
    for (const Entity* entity : entities) {
        // The lookup writes straight into the new slot, which keeps indices and nodes parallel:
        // entry i of one belongs to entry i of the other.
        TS_TRY(numbers.find(*entity, result.indices.emplace_back()));
        TS_TRY(appendHostNode(*entity, result.nodes));
    }
    return Status::Ok;
}

} // namespace

Status MBEtoTSmeshDelta::computeNodeDelta() {
    NodeNumbering numbering(mesh_, numbers_);
    ChangedNodes<MBE0> corners = numbering.keepOldIndices(nodes_, import_.getMBE0IdMap());
    ChangedNodes<MBE1> mids = numbering.keepOldIndices(edges_, import_.getMBE1IdMap());
    // Both kinds share one index range, so numbering new corners before the old middles were
    // marked could hand out an index that an edge still holds.
    numbering.numberNewNodes(corners);
    numbering.numberNewNodes(mids);

    TS_TRY(appendIndexedNodes(corners.replaced, numbers_, replaced_));
    TS_TRY(appendIndexedNodes(mids.replaced, numbers_, replaced_));
    // Corners go before middles, in the order they were numbered, so the added indices rise
    // without gaps from the old node count.
    TS_TRY(appendIndexedNodes(corners.appended, numbers_, added_));
    TS_TRY(appendIndexedNodes(mids.appended, numbers_, added_));
    return Status::Ok;
}

Status MBEtoTSmeshDelta::computeElementDelta() {
    std::vector<bool> kept(mesh_.getElements().size());
    for (const MBE3* tet : tets_) {
        // A tetrahedron known from the import is neither sent nor removed, even if its nodes
        // moved: their positions travel with the node delta.
        if (const std::optional<std::int32_t> index = import_.getMBE3IdMap().find(*tet))
            kept[*index] = true;
        else
            TS_TRY(appendHostElement(*tet, numbers_, newElements_));
    }
    // Old elements that no tetrahedron claimed: of 0 to 3 with 0 and 2 kept, 1 and 3 are removed.
    removedElements_ = unmarkedIndices(kept);
    return Status::Ok;
}

Status deliverMeshDelta(const ITSMesh& mesh, const TSmeshtoMBE& import, const PointerList<MBE3>& tets,
                        TSmeshUpdate& update) {
    EntityClosure closure = gatherClosure(tets, kGatherNodes | kGatherEdges);
    MBEtoTSmeshDelta delta(mesh, tets, std::move(closure.edges), std::move(closure.nodes), import);
    std::vector<std::int32_t> triangles;
    TS_TRY(delta.computeNodeDelta());
    TS_TRY(delta.computeElementDelta());
    TS_TRY(delta.getBoundaryTriangles(triangles));

    // Everything that can fail has been computed by now, so a failure above leaves `update`
    // untouched.
    update.removeElements(delta.getRemovedElements());
    update.addElements(delta.getNewElements());
    MBEtoTSmeshDelta::IndexedNodes replaced = delta.getReplacedNodes();
    update.replaceNodes(std::move(replaced.nodes), replaced.indices);
    MBEtoTSmeshDelta::IndexedNodes added = delta.getAddedNodes();
    update.addNodes(std::move(added.nodes), added.indices);
    update.setBoundaryVolumeRatio(delta.getBoundaryVolumeRatio());
    update.setBoundaryTriangles(triangles);
    return Status::Ok;
}

} // namespace tessara::mesher
