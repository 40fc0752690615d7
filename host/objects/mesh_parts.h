#pragma once

#include "interfaces/mesh.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace tessara::host {

class MeshNode final : public TSmeshNode {
public:
    MeshNode() = default;
    MeshNode(const Xyz& coordinates, std::span<const Topoid> topoids)
        : coordinates_(coordinates), topoids_(topoids.begin(), topoids.end()) {}
    explicit MeshNode(const TSmeshNode& source) : MeshNode(source.getCoordinates(), source.getTopoids()) {}

    const Xyz& getCoordinates() const override { return coordinates_; }
    void setCoordinates(const Xyz& coordinates) override { coordinates_ = coordinates; }
    void setTopoids(const TSIdList& topoids) override { topoids_.assign(topoids.begin(), topoids.end()); }
    Topoid getTopoid() const override { return topoids_.empty() ? 0 : topoids_.front(); }
    std::span<const Topoid> getTopoids() const override { return topoids_; }

private:
    Xyz coordinates_{};
    std::vector<Topoid> topoids_;
};

class MeshElement final : public TSmeshElement {
public:
    MeshElement() = default;
    explicit MeshElement(std::span<const std::int32_t> indices) { setNodeIndices(indices); }
    explicit MeshElement(const TSmeshElement& source) : MeshElement(source.getNodeIndices()) {}

    std::span<const std::int32_t> getNodeIndices() const override { return {indices_.data(), count_}; }
    void setNodeIndices(std::span<const std::int32_t> indices) override {
        count_ = std::min(indices.size(), indices_.size());
        std::copy_n(indices.begin(), count_, indices_.begin());
    }

private:
    std::array<std::int32_t, kTet10NodeCount> indices_{};
    std::size_t count_ = 0;
};

/// A boundary triangle is the number of its corners, then their nodes.
inline constexpr std::size_t kIntsPerTriangle = 4;

/// All that a mesh consists of.
struct MeshContent {
    MeshNodes nodes;
    MeshElements elements;
    std::vector<std::int32_t> boundaryTriangles;
    double boundaryVolumeRatio = 0.0;

    static MeshContent copyOf(const ITSMesh& source);
    /// Whether every element and every boundary triangle names nodes that exist.
    bool isConsistent() const;
};

} // namespace tessara::host
