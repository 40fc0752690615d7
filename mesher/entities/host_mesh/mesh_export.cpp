/*
 * Turns the tetrahedra of a run into the node, element and triangle arrays of a host mesh. Nodes
 * are numbered first, because the elements and the boundary triangles are both expressed through
 * those numbers. All results are built in local variables and reach the mesh only after the last
 * step that can fail.
 */
#include "mesher/entities/host_mesh/mesh_export.h"

#include "mesher/attributes/run_state.h"
#include "mesher/entities/gather.h"
#include "mesher/entities/host_mesh/host_form.h"
#include "mesher/foundation/metric_sort.h"

namespace tessara::mesher {

namespace {

bool isCurved(const MBE1& edge) {
    return edge.getMidMBPoint() && !edge.isStraight();
}

Status makeNodes(const PointerList<MBE3>& tets, HostNodeNumbers& numbers, MeshNodes& nodes) {
    const auto add = [&](const auto& entity) {
        // The number is taken before the append, so it equals the index that the node is about to
        // get.
        numbers.insert(entity, static_cast<std::int32_t>(nodes.size()));
        return appendHostNode(entity, nodes);
    };
    const EntityClosure closure = gatherClosure(tets, kGatherNodes | kGatherEdges);
    nodes.reserve(closure.nodes.size() + closure.edges.size());
    for (const MBE0* node : closure.nodes)
        TS_TRY(add(*node));
    // With four corners and six edges of which one is curved, the corners get 0 to 3, the curved
    // edge 4 and the straight ones 5 to 9. An edge without a middle point counts as straight.
    for (const bool curved : {true, false})
        for (const MBE1* edge : closure.edges)
            if (isCurved(*edge) == curved)
                TS_TRY(add(*edge));
    return Status::Ok;
}

} // namespace

Status MBEtoTSmesh::write(TSmesh& mesh) {
    const std::optional<double> ratio = boundaryVolumeRatio(tets_);

    HostNodeNumbers numbers;
    MeshNodes nodes;
    TS_TRY(makeNodes(tets_, numbers, nodes));

    sortPointerListOnMetric(tets_);
    MeshElements elements;
    elements.reserve(tets_.size());
    for (const MBE3* tet : tets_)
        TS_TRY(appendHostElement(*tet, numbers, elements));

    std::vector<std::int32_t> triangles;
    TS_TRY(listBoundaryTriangles(numbers, triangles));

    // Without a ratio the mesh keeps the value it had.
    if (ratio)
        mesh.setBoundaryVolumeRatio(*ratio);
    mesh.setNodesAndElements(std::move(nodes), std::move(elements));
    mesh.setBoundaryTriangles(triangles);
    return Status::Ok;
}

Status writeMBEsToTSmesh(TSmesh& mesh) {
    const PointerList<MBE3>* tets = attributeOf(*topologyRoot().getRegion()).getMBE3List();
    if (!tets || tets->empty())
        return fail();
    return MBEtoTSmesh(*tets).write(mesh);
}

std::unique_ptr<TSmesh> createTSmeshFromMBEs() {
    auto mesh = createObject<TSmesh>(ClassId::Mesh);
    return mesh && writeMBEsToTSmesh(*mesh) == Status::Ok ? std::move(mesh) : nullptr;
}

} // namespace tessara::mesher
