/*
 * Copies the content of any mesh and checks that its indices refer to existing nodes.
 */
#include "host/objects/mesh_parts.h"

namespace tessara::host {

// Makes new nodes and elements, so the copy shares nothing with the source. Their order is kept,
// which leaves all indices valid. The source must have no empty slots, as each one is
// dereferenced.
MeshContent MeshContent::copyOf(const ITSMesh& source) {
    MeshContent copy;
    copy.nodes.reserve(source.getNodeCount());
    for (const auto& node : source.getNodes())
        copy.nodes.push_back(std::make_unique<MeshNode>(*node));
    copy.elements.reserve(source.getElementCount());
    for (const auto& element : source.getElements())
        copy.elements.push_back(std::make_unique<MeshElement>(*element));
    copy.boundaryTriangles.assign(source.getBoundaryTriangles().begin(), source.getBoundaryTriangles().end());
    copy.boundaryVolumeRatio = source.getBoundaryVolumeRatio();
    return copy;
}

bool MeshContent::isConsistent() const {
    const auto allExist = [this](std::span<const std::int32_t> indices) {
        // A slot inside the range may still be empty while a mesh is being updated, so the pointer
        // is tested too.
        return std::ranges::all_of(
            indices, [this](std::int32_t index) { return index >= 0 && index < std::ssize(nodes) && nodes[index]; });
    };
    for (const auto& element : elements)
        if (!element || !allExist(element->getNodeIndices()))
            return false;
    if (boundaryTriangles.size() % kIntsPerTriangle != 0)
        return false;
    for (std::size_t start = 0; start < boundaryTriangles.size(); start += kIntsPerTriangle) {
        const auto corners = std::span(boundaryTriangles).subspan(start + 1, kIntsPerTriangle - 1);
        // A triangle on nodes 5, 6 and 7 is stored as 3, 5, 6, 7. The leading number must be 3.
        if (boundaryTriangles[start] != std::ssize(corners) || !allExist(corners))
            return false;
    }
    return true;
}

} // namespace tessara::host
