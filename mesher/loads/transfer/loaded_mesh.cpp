/*
 * Finds the host's node numbers and positions for a vertex, edge or face. The path runs from the
 * topoid to its mesh attribute, on to the mesh entities listed there, and through the numbering to
 * the host's nodes. `hasMesh` must come first, since the lookups dereference the attribute
 * unchecked; results are built anew on each call.
 */
#include "mesher/loads/transfer/loaded_mesh.h"

#include "mesher/attributes/run_state.h"
#include "mesher/foundation/output.h"

#include <unordered_set>

namespace tessara::mesher {

namespace {

/// How messages speak of a vertex, an edge and a face.
struct EntityWords {
    const char* kind;
    const char* context;
    const char* noMesh;
};
// Indexed by topoid dimension, so the order must stay vertex, edge, face.
constexpr std::array<EntityWords, 3> kEntityWords{{{"vertex", "vertex load", " No MBE0 attached to this topoid"},
                                                   {"edge", "edge load", " No MBE1s attached to this topoid"},
                                                   {"face", "face load", " No MBE2s attached to this topoid"}}};

template <std::size_t N>
std::vector<std::int32_t> distinctNodes(const std::vector<HostElement<N>>& elements, std::size_t cornerCount) {
    std::vector<std::int32_t> nodes;
    std::unordered_set<std::int32_t> seen;
    // Corners go first, over all elements, then the mid-side nodes. Triangles {1,2,3,5,6,7} and
    // {2,4,3,8,9,6} give 1,2,3,4 and then 5,6,7,8,9. The corner test precedes the insert, so a
    // node skipped in one pass is not marked as seen.
    for (const bool corners : {true, false})
        for (const HostElement<N>& element : elements)
            for (std::size_t k = 0; k < N; ++k)
                if ((k < cornerCount) == corners && seen.insert(element.nodes[k]).second)
                    nodes.push_back(element.nodes[k]);
    return nodes;
}

} // namespace

void reportUnplacedLoad(Topoid entity, const char* message, const std::source_location& where) {
    const EntityWords& words = kEntityWords.at(topoidDimension(entity));
    if (TSConsole* console = mesherConsole())
        console->print("%s:%s (%s %u)\n", words.context, message, words.kind, topoidNumber(entity));
    // Passes on the caller's location, which the default argument captured, even when there is no
    // console.
    reportErrorMsg(words.context, 0, message, where);
}

bool LoadedMesh::hasMesh(Topoid entity) {
    const MeshAttData* attribute = findAttribute(entity);
    if (attribute && attribute->hasMesh())
        return true;
    reportUnplacedLoad(entity, attribute ? kEntityWords.at(topoidDimension(entity)).noMesh
                                         : " No mesh attribute associated with topological entity ");
    return false;
}

std::vector<std::int32_t> LoadedMesh::nodesOn(Topoid entity) const {
    switch (topoidDimension(entity)) {
    case kVertexDimension:
        return {numberOf(findAttribute(entity)->getMBE0())};
    case kEdgeDimension:
        return distinctNodes(edgesOn(entity), 2);
    default:
        return distinctNodes(trianglesOn(entity), 3);
    }
}

std::vector<HostEdge> LoadedMesh::edgesOn(Topoid edge) const {
    std::vector<HostEdge> edges;
    // The mesh edge itself stands for its mid-side node, and comes last to match the order of
    // `Edge3`.
    for (const MBE1* meshEdge : *findAttribute(edge)->getMBE1List())
        edges.push_back(elementOf(meshEdge->getMBE0(0), meshEdge->getMBE0(1), meshEdge));
    return edges;
}

std::vector<HostTriangle> LoadedMesh::trianglesOn(Topoid face) const {
    std::vector<HostTriangle> triangles;
    for (const MBE2* triangle : *findAttribute(face)->getMBE2List()) {
        const auto& [a, b, c] = triangle->getMBE0s();
        const auto& [ab, bc, ca] = triangle->getMBE1s();
        triangles.push_back(elementOf(a, b, c, ab, bc, ca));
    }
    return triangles;
}

} // namespace tessara::mesher
