#pragma once

// The model's own copy of a host mesh: each element's node list and each node's position, read once.

#include "interfaces/mesh.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tessara::postgfx {

class MeshCopy {
public:
    /// Replaces what was read before; answers the node count.
    std::int32_t read(const ITSMesh& mesh);

    std::int32_t nodeCount() const { return static_cast<std::int32_t>(nodes_.size()); }
    std::int32_t elementCount() const { return static_cast<std::int32_t>(elements_.size()); }
    const Xyz& node(std::int32_t index) const { return nodes_[static_cast<std::size_t>(index)]; }
    std::span<const std::int32_t> elementNodes(std::int32_t index) const {
        return elements_[static_cast<std::size_t>(index)];
    }

    /// The box of the nodes as read: minima at the largest finite double and maxima at its negative when there are
    /// none. Answers the node count.
    std::int32_t bounds(Xyz& min, Xyz& max) const;

private:
    std::vector<Xyz> nodes_;
    std::vector<std::vector<std::int32_t>> elements_;
};

} // namespace tessara::postgfx
