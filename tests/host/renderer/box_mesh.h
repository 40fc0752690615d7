/*
 * Builds a host mesh of a box in memory, without a file or a mesher. It lays out the grid nodes
 * first and then refers to them by computed index, so the node loop and the index formula have to
 * agree. Since an index depends on position alone, neighbouring tetrahedra and cells share the
 * nodes on their common faces.
 */
#pragma once

// A meshed box for pictures: straight 10-node tetrahedra, six to each cell, around the cell's diagonal.

#include "host/objects/mesh.h"

#include <algorithm>
#include <array>
#include <memory>

namespace tessara::testing {

// Each cell count must be at least 1, because the coordinates are divided by twice that count. For
// {3, 2, 1} the grid is 7 x 5 x 3, giving 105 nodes, and there are 36 elements.
inline std::unique_ptr<host::Mesh> boxMesh(const Xyz& size, const std::array<int, 3>& cells) {
    // Nodes on a grid of half cells, so that every mid-side node is a grid node too.
    const std::array<int, 3> grid{2 * cells[0] + 1, 2 * cells[1] + 1, 2 * cells[2] + 1};
    // x runs fastest, then y, then z, as in the loops that add the nodes. On a 7 x 5 x 3 grid, {2,
    // 4, 1} becomes 2 + 7 * (4 + 5 * 1) = 65.
    const auto nodeAt = [&](const std::array<int, 3>& at) {
        return static_cast<std::int32_t>(at[0] + grid[0] * (at[1] + grid[1] * at[2]));
    };
    MeshNodes nodes;
    for (int k = 0; k < grid[2]; ++k)
        for (int j = 0; j < grid[1]; ++j)
            for (int i = 0; i < grid[0]; ++i) {
                const Xyz p{size[0] * i / (grid[0] - 1), size[1] * j / (grid[1] - 1), size[2] * k / (grid[2] - 1)};
                nodes.push_back(std::make_unique<host::MeshNode>(p, std::span<const Topoid>{}));
            }
    MeshElements elements;
    for (int k = 0; k < cells[2]; ++k)
        for (int j = 0; j < cells[1]; ++j)
            for (int i = 0; i < cells[0]; ++i) {
                // Must start sorted: `next_permutation` then visits all six orders before it
                // returns false.
                std::array<int, 3> axes{0, 1, 2};
                do {
                    // Corners from the cell's first corner to its last, one axis at a time.
                    std::array<std::array<int, 3>, 4> corners;
                    corners[0] = {2 * i, 2 * j, 2 * k};
                    // A cell is two grid steps wide. The order {0, 1, 2} in the first cell gives
                    // (0,0,0), (2,0,0), (2,2,0), (2,2,2).
                    for (int step = 0; step < 3; ++step) {
                        corners[step + 1] = corners[step];
                        corners[step + 1][axes[step]] += 2;
                    }
                    const auto edge = [&](int c, int axis) { return corners[c][axis] - corners[0][axis]; };
                    // Six times the signed volume, in grid steps: 8 for the axis order {0, 1, 2},
                    // but -8 for {1, 0, 2}.
                    const int volume = edge(1, 0) * (edge(2, 1) * edge(3, 2) - edge(2, 2) * edge(3, 1)) -
                                       edge(1, 1) * (edge(2, 0) * edge(3, 2) - edge(2, 2) * edge(3, 0)) +
                                       edge(1, 2) * (edge(2, 0) * edge(3, 1) - edge(2, 1) * edge(3, 0));
                    // Swapping two corners turns the element the right way round. It has to happen
                    // before the indices are taken, so that the mid-side nodes follow the new
                    // corner order.
                    if (volume < 0)
                        std::swap(corners[2], corners[3]);
                    std::array<std::int32_t, kTet10NodeCount> indices{};
                    for (int c = 0; c < kTetCornerCount; ++c)
                        indices[c] = nodeAt(corners[c]);
                    // Corner coordinates are all even, so the halves are exact and land on grid
                    // nodes.
                    for (int e = 0; e < 6; ++e) {
                        const auto& [a, b] = kTet10EdgeCorners[e];
                        indices[kTetCornerCount + e] =
                            nodeAt({(corners[a][0] + corners[b][0]) / 2, (corners[a][1] + corners[b][1]) / 2,
                                    (corners[a][2] + corners[b][2]) / 2});
                    }
                    elements.push_back(std::make_unique<host::MeshElement>(indices));
                } while (std::next_permutation(axes.begin(), axes.end()));
            }
    auto mesh = std::make_unique<host::Mesh>();
    mesh->setNodesAndElements(std::move(nodes), std::move(elements));
    return mesh;
}

} // namespace tessara::testing
