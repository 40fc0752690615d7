/*
 * Declares the mesh class, which serves both as a first mesh and as a refinement of one. The
 * nodes, elements and boundary live in one MeshContent, so copying or loading can replace them
 * together. Apart from these, the mesh tracks the objects that use it and, as a refinement, the id
 * of its base mesh. The flag isRefinement_ decides whether QueryInterface offers ITSMeshReference.
 */
#pragma once

#include "host/objects/mesh_parts.h"
#include "interfaces/mesh.h"

namespace tessara::host {

class Mesh final : public Answering<TSmesh, ITSMeshReference> {
public:
    Mesh() = default;
    /// A mesh that answers ITSMeshReference; its base mesh is still to be set.
    static std::unique_ptr<Mesh> makeRefinement(MeshContent content);

    HRESULT QueryInterface(const IID& iid, void** object) override;
    bool save(TSArchive& archive) const override;
    bool load(TSArchive& archive, std::int32_t version) override;

    std::int32_t getNodeCount() const override { return static_cast<std::int32_t>(content_.nodes.size()); }
    std::int32_t getElementCount() const override { return static_cast<std::int32_t>(content_.elements.size()); }
    const Xyz& getNodeCoordinates(std::int32_t node) const override { return getNode(node).getCoordinates(); }
    // The index must lie between 0 and the node count less one; nothing is checked here.
    const TSmeshNode& getNode(std::int32_t node) const override { return *content_.nodes[node]; }
    std::span<const std::int32_t> getElementNodes(std::int32_t element) const override {
        return getElement(element).getNodeIndices();
    }
    const TSmeshElement& getElement(std::int32_t element) const override { return *content_.elements[element]; }
    const MeshNodes& getNodes() const override { return content_.nodes; }
    const MeshElements& getElements() const override { return content_.elements; }
    std::span<const std::int32_t> getBoundaryTriangles() const override { return content_.boundaryTriangles; }
    double getBoundaryVolumeRatio() const override { return content_.boundaryVolumeRatio; }
    std::int32_t remesh(const MeshRequest& request, std::unique_ptr<TSmesh>& refined) override;

    // Replaces the content only. Users, base mesh and the refinement flag remain those of this
    // mesh.
    void copyFrom(const ITSMesh& source) override { content_ = MeshContent::copyOf(source); }
    std::int32_t build(const MeshRequest& request) override;
    std::int32_t getUserCount() const override { return users_.count(); }
    // A user attached twice still counts once.
    void attachUser(ObjectId user) override { users_.addUnique(user); }
    void detachUser(ObjectId user) override { users_.remove(user); }

    ObjectId getBaseMesh() const override { return baseMesh_; }
    void setBaseMesh(ObjectId mesh) override { baseMesh_ = mesh; }
    // Takes over the origin's base, not the origin itself, so a whole chain points to its first
    // mesh. If mesh 8 has base 7, a mesh inheriting from 8 also gets 7.
    void inheritFrom(const ITSMeshReference& origin) override { baseMesh_ = origin.getBaseMesh(); }
    // A refinement has nodes and elements of its own, unlike a MeshReference, which passes ITSMesh
    // queries on to its base.
    bool standsForBaseMesh() const override { return false; }

    void setBoundaryTriangles(std::span<const std::int32_t> triangles) override {
        content_.boundaryTriangles.assign(triangles.begin(), triangles.end());
    }
    // Takes ownership of both lists. They are set together because elements name nodes by
    // position.
    void setNodesAndElements(MeshNodes nodes, MeshElements elements) override {
        content_.nodes = std::move(nodes);
        content_.elements = std::move(elements);
    }
    void setBoundaryVolumeRatio(double ratio) override { content_.boundaryVolumeRatio = ratio; }

private:
    MeshContent content_;
    TSIdList users_;
    bool isRefinement_ = false;
    ObjectId baseMesh_ = 0;
};

} // namespace tessara::host
