/*
 * Takes a host mesh over into vectors of its own, so that later lookups and the bounding box no
 * longer go through the mesh interface. An index means the same element or node here as in the
 * host.
 */
#include "postgfx/mesh_copy.h"

#include <algorithm>
#include <limits>

namespace tessara::postgfx {

std::int32_t MeshCopy::read(const ITSMesh& mesh) {
    nodes_.clear();
    elements_.clear();
    // A negative count is taken as 0; cast to an unsigned size it would ask reserve for an
    // enormous block.
    const std::int32_t elementCount = std::max(mesh.getElementCount(), 0);
    const std::int32_t nodeCount = std::max(mesh.getNodeCount(), 0);
    elements_.reserve(static_cast<std::size_t>(elementCount));
    for (std::int32_t i = 0; i < elementCount; ++i) {
        const std::span<const std::int32_t> nodes = mesh.getElementNodes(i);
        elements_.emplace_back(nodes.begin(), nodes.end());
    }
    nodes_.reserve(static_cast<std::size_t>(nodeCount));
    for (std::int32_t i = 0; i < nodeCount; ++i)
        nodes_.push_back(mesh.getNodeCoordinates(i));
    return nodeCount;
}

std::int32_t MeshCopy::bounds(Xyz& min, Xyz& max) const {
    constexpr double kLargest = std::numeric_limits<double>::max();
    // The box starts inside out, so the first node replaces both ends.
    min = {kLargest, kLargest, kLargest};
    max = {-kLargest, -kLargest, -kLargest};
    for (const Xyz& node : nodes_)
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], node[k]);
            max[k] = std::max(max[k], node[k]);
        }
    return nodeCount();
}

} // namespace tessara::postgfx
