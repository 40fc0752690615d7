/*
 * Stores and loads meshes, and runs the mesher to build or refine them. Loading reads nodes and
 * elements into a separate MeshContent, which replaces the mesh's own only after its indices have
 * been checked. Building fills this mesh in place, while remeshing gathers changes in a MeshUpdate
 * and returns a new mesh. Both accept a result only if it fits the current solid.
 */
#include "host/objects/mesh.h"

#include "host/objects/class_families.h"
#include "host/objects/mesh_update.h"
#include "host/objects/mesher_run.h"
#include "host/objects/solid_fit.h"
#include "interfaces/archive_fields.h"

namespace tessara::host {
namespace {

// A node is stored as its coordinates, the count of its topoids and those; an element as its node count and the nodes.
constexpr std::size_t kLeastNodeBytes = sizeof(Xyz) + sizeof(std::uint16_t);
constexpr std::size_t kLeastElementBytes = sizeof(std::uint16_t);

// The count takes 16 bits, so a list may hold at most 65,535 items. readShortList expects the same
// layout.
template <class T>
void writeShortList(FieldWriter& write, std::span<const T> items) {
    write(static_cast<std::uint16_t>(items.size()));
    for (const T item : items)
        write(item);
}

template <class T>
bool readShortList(FieldReader& read, std::vector<T>& items) {
    std::uint16_t count = 0;
    if (!read(count))
        return false;
    items.resize(count);
    return std::ranges::all_of(items, [&read](T& item) { return read(item); });
}

// Yields an empty list as soon as one node cannot be read. The topoid buffer is reused between
// nodes, which works because each MeshNode copies what it is given.
MeshNodes readNodes(FieldReader& read) {
    MeshNodes nodes(read.count(kLeastNodeBytes));
    std::vector<Topoid> topoids;
    for (auto& node : nodes) {
        Xyz coordinates{};
        if (!read(coordinates) || !readShortList(read, topoids))
            return {};
        node = std::make_unique<MeshNode>(coordinates, topoids);
    }
    return nodes;
}

MeshElements readElements(FieldReader& read) {
    MeshElements elements(read.count(kLeastElementBytes));
    std::vector<std::int32_t> indices;
    for (auto& element : elements) {
        // MeshElement silently keeps only the first kTet10NodeCount indices, so a longer list is
        // refused here before it could be cut short.
        if (!readShortList(read, indices) || !read.require(indices.size() <= kTet10NodeCount))
            return {};
        element = std::make_unique<MeshElement>(indices);
    }
    return elements;
}

} // namespace

std::unique_ptr<Mesh> Mesh::makeRefinement(MeshContent content) {
    auto mesh = std::make_unique<Mesh>();
    mesh->content_ = std::move(content);
    mesh->isRefinement_ = true;
    return mesh;
}

HRESULT Mesh::QueryInterface(const IID& iid, void** object) {
    // That a mesh does not answer ITSMeshReference is how the first of a chain of refinements is known, so the
    // first mesh passes over the answers of its own class on purpose.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    return isRefinement_ ? Answering::QueryInterface(iid, object) : TSmesh::QueryInterface(iid, object);
}

// Writes in the order in which load reads: nodes, elements, then the remaining fields together.
bool Mesh::save(TSArchive& archive) const {
    FieldWriter write(archive);
    write(getNodeCount());
    for (const auto& node : content_.nodes) {
        write(node->getCoordinates());
        writeShortList(write, node->getTopoids());
    }
    write(getElementCount());
    for (const auto& element : content_.elements)
        writeShortList(write, element->getNodeIndices());
    return write(content_.boundaryTriangles, content_.boundaryVolumeRatio, users_, isRefinement_, baseMesh_);
}

bool Mesh::load(TSArchive& archive, std::int32_t version) {
    if (version != kStoredVersion)
        return false;
    FieldReader read(archive);
    MeshContent stored;
    stored.nodes = readNodes(read);
    stored.elements = readElements(read);
    // The accessors index nodes without a range check, so a record naming a missing node must be
    // turned down here. The previous nodes and elements stay in place until this test has passed.
    if (!read(stored.boundaryTriangles, stored.boundaryVolumeRatio, users_, isRefinement_, baseMesh_) ||
        !read.require(stored.isConsistent()))
        return false;
    content_ = std::move(stored);
    return true;
}

// Any status but kDone is passed on and skips the solid check. A finished mesh that does not fit
// the solid is reported as kFailed.
std::int32_t Mesh::build(const MeshRequest& request) {
    const std::int32_t status = runMeshing(request, *this);
    return status == mesh_status::kDone && !fitsCurrentSolid(*this) ? mesh_status::kFailed : status;
}

// The result is cleared first and again after a failed fit, so the caller holds a mesh exactly
// when kDone is returned.
std::int32_t Mesh::remesh(const MeshRequest& request, std::unique_ptr<TSmesh>& refined) {
    refined.reset();
    MeshUpdate update(*this);
    if (const std::int32_t status = runRefinement(request, *this, update); status != mesh_status::kDone)
        return status;
    refined = update.finish();
    if (refined && !fitsCurrentSolid(*refined))
        refined.reset();
    return refined ? mesh_status::kDone : mesh_status::kFailed;
}

} // namespace tessara::host
