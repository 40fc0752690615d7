/*
 * Gathers the changes of a refinement and turns them into a new mesh. Elements and nodes keep
 * their positions while changes come in, so indices stay valid between calls. A change that does
 * not fit is remembered in changesFit_, and finish then returns null. Otherwise finish closes the
 * gaps, checks the result and renumbers the nodes.
 */
#include "host/objects/mesh_update.h"

#include "host/objects/mesh.h"

#include <iterator>

namespace tessara::host {

void MeshUpdate::removeElements(std::span<const std::int32_t> indices) {
    // Only empties the slot; erasing it now would shift the elements behind it and spoil later
    // indices.
    for (const std::int32_t index : indices) {
        if (index >= 0 && index < std::ssize(content_.elements))
            content_.elements[index].reset();
        else
            changesFit_ = false;
    }
}

void MeshUpdate::addElements(MeshElements elements) {
    // A null element would look like a removed one and vanish unnoticed in finish, so it marks the
    // update as failed.
    changesFit_ = changesFit_ && std::find(elements.begin(), elements.end(), nullptr) == elements.end();
    std::ranges::move(elements, std::back_inserter(content_.elements));
}

void MeshUpdate::replaceNodes(MeshNodes nodes, std::span<const std::int32_t> indices) {
    changesFit_ = changesFit_ && nodes.size() == indices.size();
    // The first bad index ends the loop.
    for (std::size_t i = 0; changesFit_ && i < nodes.size(); ++i) {
        changesFit_ = indices[i] >= 0 && indices[i] < std::ssize(content_.nodes);
        if (changesFit_)
            content_.nodes[indices[i]] = std::move(nodes[i]);
    }
}

void MeshUpdate::addNodes(MeshNodes nodes, std::span<const std::int32_t> indices) {
    // Makes room first, so that the new indices pass the range check. Adding two nodes to 100
    // opens slots 100 and 101.
    content_.nodes.resize(content_.nodes.size() + nodes.size());
    replaceNodes(std::move(nodes), indices);
}

std::unique_ptr<TSmesh> MeshUpdate::finish() {
    // The order matters: isConsistent rejects empty elements, so they go first, and
    // dropUnusedNodes uses node indices unchecked, so it must come after that test.
    std::erase(content_.elements, nullptr);
    if (!changesFit_ || !content_.isConsistent() || !dropUnusedNodes())
        return nullptr;
    return Mesh::makeRefinement(std::move(content_));
}

/// False when a boundary triangle has a node that no element has.
bool MeshUpdate::dropUnusedNodes() {
    constexpr std::int32_t kUnused = -1;
    std::vector<bool> used(content_.nodes.size());
    for (const auto& element : content_.elements)
        for (const std::int32_t node : element->getNodeIndices())
            used[node] = true;

    // Maps old positions to new ones. If node 1 of four is unused, the map reads 0, -1, 1, 2.
    std::vector<std::int32_t> newIndex(used.size(), kUnused);
    MeshNodes kept;
    for (std::size_t node = 0; node < used.size(); ++node) {
        if (used[node]) {
            newIndex[node] = static_cast<std::int32_t>(kept.size());
            kept.push_back(std::move(content_.nodes[node]));
        }
    }
    content_.nodes = std::move(kept);

    std::vector<std::int32_t> renumbered;
    for (const auto& element : content_.elements) {
        renumbered.clear();
        for (const std::int32_t node : element->getNodeIndices())
            renumbered.push_back(newIndex[node]);
        element->setNodeIndices(renumbered);
    }
    std::vector<std::int32_t>& triangles = content_.boundaryTriangles;
    // Every fourth number, starting with the first, is a corner count and must not be renumbered.
    for (std::size_t i = 0; i < triangles.size(); ++i)
        if (i % kIntsPerTriangle != 0)
            triangles[i] = newIndex[triangles[i]];
    return std::ranges::find(triangles, kUnused) == triangles.end();
}

} // namespace tessara::host
