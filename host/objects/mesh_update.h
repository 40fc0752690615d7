#pragma once

#include "host/objects/mesh_parts.h"

namespace tessara::host {

/// Applies what a refinement changed to a copy of a mesh.
class MeshUpdate final : public TSmeshUpdate {
public:
    explicit MeshUpdate(const ITSMesh& base) : content_(MeshContent::copyOf(base)) {}

    void removeElements(std::span<const std::int32_t> indices) override;
    void addElements(MeshElements elements) override;
    void replaceNodes(MeshNodes nodes, std::span<const std::int32_t> indices) override;
    void addNodes(MeshNodes nodes, std::span<const std::int32_t> indices) override;
    void setBoundaryVolumeRatio(double ratio) override { content_.boundaryVolumeRatio = ratio; }
    void setBoundaryTriangles(std::span<const std::int32_t> triangles) override {
        content_.boundaryTriangles.assign(triangles.begin(), triangles.end());
    }

    /// The refined mesh: the kept elements in their order, then the new ones. Nodes that no element uses are left out,
    /// since their zeros would spoil the range of every result. Null when the changes do not fit the mesh.
    /// The update is spent afterwards.
    std::unique_ptr<TSmesh> finish();

private:
    bool dropUnusedNodes();

    /// A removed element leaves a null until finish(), so that the old indices stay good.
    MeshContent content_;
    bool changesFit_ = true;
};

} // namespace tessara::host
