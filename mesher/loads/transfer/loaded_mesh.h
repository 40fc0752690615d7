#pragma once

#include "mesher/entities/host_mesh/host_form.h"
#include "mesher/loads/transfer/load_integration.h"

#include <vector>

namespace tessara::mesher {

/// A quadratic edge or triangle by the host's nodes: the corners, then the mid-side nodes.
template <std::size_t N>
struct HostElement {
    std::array<std::int32_t, N> nodes;
    std::array<Point3, N> positions;
};
using HostEdge = HostElement<3>;
using HostTriangle = HostElement<6>;

/// Finds the host's nodes on the entities of the model, through the mesh entities that were imported from them.
/// Every topoid must be one for which `hasMesh` holds.
class LoadedMesh {
public:
    /// Both are borrowed. Every entity in the run's attributes has a number.
    LoadedMesh(const ITSMesh& mesh, const HostNodeNumbers& numbers) : mesh_(mesh), numbers_(numbers) {}

    /// Whether the vertex, edge or face has a mesh. If not, says so on the console.
    static bool hasMesh(Topoid entity);

    /// Where the host has the node. The supports and the bearing load take their points from here as well, not from
    /// the mesh entities: those put the mid-side point of a nearly straight edge at its chord's middle, off the node
    /// that the solver will move.
    Point3 position(std::int32_t node) const { return Point3(mesh_.getNodeCoordinates(node)); }
    Topoid topoidOf(std::int32_t node) const { return mesh_.getNode(node).getTopoid(); }

    /// The nodes on a vertex, edge or face and on its boundary, each once: the corners, then the mid-side nodes.
    std::vector<std::int32_t> nodesOn(Topoid entity) const;
    std::vector<HostEdge> edgesOn(Topoid edge) const;
    /// Their normals point as that of the face does.
    std::vector<HostTriangle> trianglesOn(Topoid face) const;

private:
    // The numbering was made from this very mesh, so every corner and mid-side node has a number; value() throws
    // should that ever not hold.
    std::int32_t numberOf(const MBE0* node) const {
        return numbers_.corners.find(*node).value(); // NOLINT(bugprone-unchecked-optional-access)
    }
    std::int32_t numberOf(const MBE1* edge) const {
        return numbers_.mids.find(*edge).value(); // NOLINT(bugprone-unchecked-optional-access)
    }
    template <class... Entities>
    HostElement<sizeof...(Entities)> elementOf(const Entities*... entities) const {
        return {{numberOf(entities)...}, {position(numberOf(entities))...}};
    }

    const ITSMesh& mesh_;
    const HostNodeNumbers& numbers_;
};

/// Tells the user of a load that cannot be placed, on the console whether mesher output is on or not: a load that does
/// not arrive in full changes the answer, and the user must not learn of it only from a log that may be off.
void reportUnplacedLoad(Topoid entity, const char* message,
                        const std::source_location& where = std::source_location::current());

} // namespace tessara::mesher
