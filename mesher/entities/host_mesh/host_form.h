// Mesh entities in the form of the host's nodes, elements and boundary triangles.
#pragma once

#include "interfaces/mesh.h"
#include "mesher/entities/mbe3.h"

#include <optional>
#include <vector>

namespace tessara::mesher {

/// The host's index for entities of one class. Ids are not reused within a run, so an entity made later is never taken
/// for one that has been deleted.
template <class Entity>
class HostIndexMap {
public:
    std::optional<std::int32_t> find(const Entity& entity) const {
        const auto id = static_cast<std::size_t>(entity.getId());
        return id < indices_.size() && indices_[id] != kNone ? std::optional(indices_[id]) : std::nullopt;
    }

    void insert(const Entity& entity, std::int32_t index) {
        const auto id = static_cast<std::size_t>(entity.getId());
        if (id >= indices_.size())
            indices_.resize(id + 1, kNone);
        indices_[id] = index;
    }

private:
    static constexpr std::int32_t kNone = -1;

    std::vector<std::int32_t> indices_;
};

/// The host's node for each corner and for the middle of each edge. Both kinds share one range of indices.
struct HostNodeNumbers {
    HostIndexMap<MBE0> corners;
    HostIndexMap<MBE1> mids;

    void insert(const MBE0& node, std::int32_t index) { corners.insert(node, index); }
    void insert(const MBE1& edge, std::int32_t index) { mids.insert(edge, index); }
    /// Both fail for an entity that has no number.
    Status find(const MBE0& node, std::int32_t& index) const;
    Status find(const MBE1& edge, std::int32_t& index) const;
};

/// Appends the host node of a corner, or of the middle of an edge, with the prime topoid first.
Status appendHostNode(const MBE0& node, MeshNodes& nodes);
Status appendHostNode(const MBE1& edge, MeshNodes& nodes);

Status appendHostElement(const MBE3& tet, const HostNodeNumbers& numbers, MeshElements& elements);

/// Four flat triangles for every triangle on a face of the run's body, as `TSmesh::setBoundaryTriangles` takes them.
Status listBoundaryTriangles(const HostNodeNumbers& numbers, std::vector<std::int32_t>& triangles);

/// The share of the volume that lies in tetrahedra with a corner on the boundary; nothing when there is no volume.
std::optional<double> boundaryVolumeRatio(const PointerList<MBE3>& tets);

} // namespace tessara::mesher
