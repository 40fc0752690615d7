#pragma once

#include "interfaces/mesh.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace tessara::host {

/// The model entities that a node lies on, in order. Nearly every node lies on one to three of them, which are kept in
/// place; only a longer list, at a vertex, takes a block of its own. A mesh holds well over a node an element, so this
/// spares each node a heap block.
class NodeTopoids {
public:
    NodeTopoids() = default;
    explicit NodeTopoids(std::span<const Topoid> topoids) { assign(topoids); }
    NodeTopoids(const NodeTopoids& other) { assign(other.view()); }
    NodeTopoids& operator=(const NodeTopoids& other) {
        if (this != &other)
            assign(other.view());
        return *this;
    }

    void assign(std::span<const Topoid> topoids) {
        std::unique_ptr<Topoid[]> longer;
        if (topoids.size() > few_.size())
            longer = std::make_unique_for_overwrite<Topoid[]>(topoids.size());
        std::copy(topoids.begin(), topoids.end(), longer ? longer.get() : few_.data());
        many_ = std::move(longer);
        count_ = static_cast<std::uint32_t>(topoids.size());
    }
    std::span<const Topoid> view() const { return {many_ ? many_.get() : few_.data(), count_}; }

private:
    std::array<Topoid, 3> few_{};
    std::uint32_t count_ = 0;
    std::unique_ptr<Topoid[]> many_;
};

class MeshNode final : public TSmeshNode {
public:
    MeshNode() = default;
    MeshNode(const Xyz& coordinates, std::span<const Topoid> topoids) : coordinates_(coordinates), topoids_(topoids) {}
    explicit MeshNode(const TSmeshNode& source) : MeshNode(source.getCoordinates(), source.getTopoids()) {}

    const Xyz& getCoordinates() const override { return coordinates_; }
    void setCoordinates(const Xyz& coordinates) override { coordinates_ = coordinates; }
    void setTopoids(const TSIdList& topoids) override { topoids_.assign({topoids.begin(), topoids.end()}); }
    Topoid getTopoid() const override { return topoids_.view().empty() ? 0 : topoids_.view().front(); }
    std::span<const Topoid> getTopoids() const override { return topoids_.view(); }

private:
    Xyz coordinates_{};
    NodeTopoids topoids_;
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
