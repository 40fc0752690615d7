/*
 * Builds a block meshed with ten-node tetrahedra and prescribes displacements on nodes found by
 * their coordinates. Nodes are numbered along x first, then y, then z, and both the elements and
 * the node searches keep to that order.
 */
#pragma once

#include "host/solver/problem.h"

#include <algorithm>

namespace tessara::testing {

inline constexpr host::ElasticMaterial kSteel{2.1e11, 0.3, 7850.0};

/// A steel block from the origin to `size`, each of its cells cut into six tetrahedra round the diagonal.
inline host::Problem blockProblem(const host::Vec3& size, const Eigen::Vector3i& cells) {
    using Eigen::Vector3i;
    host::Problem problem;
    problem.material = kSteel;
    // Two steps a cell leave a node midway along every edge; one cell gives 3 x 3 x 3 nodes.
    const Vector3i grid = 2 * cells + Vector3i::Ones();
    for (int i = 0; i < grid.prod(); ++i) {
        const Vector3i at(i % grid.x(), i / grid.x() % grid.y(), i / grid.x() / grid.y());
        problem.nodes.push_back(0.5 * size.cwiseProduct(at.cast<double>()).cwiseQuotient(cells.cast<double>()));
    }
    const int strides[3] = {2, 2 * grid.x(), 2 * grid.x() * grid.y()};
    for (int cell = 0; cell < cells.prod(); ++cell) {
        const int first = cell % cells.x() * strides[0] + cell / cells.x() % cells.y() * strides[1] +
                          cell / cells.x() / cells.y() * strides[2];
        // Each order of the axes is one path along cell edges from the low corner to the opposite
        // one, and gives one tetrahedron.
        int axes[3] = {0, 1, 2};
        do {
            int a = first, b = a + strides[axes[0]], c = b + strides[axes[1]], d = c + strides[axes[2]];
            // Odd orders mirror the tetrahedron; swapping two corners gives all six the same
            // orientation.
            if (axes[1] != (axes[0] + 1) % 3)
                std::swap(c, d);
            // Strides are even, so the mean of two corner numbers is the node midway: in a single
            // cell, corners 0 and 26 give 13.
            problem.elements.push_back(
                {a, b, c, d, (a + b) / 2, (b + c) / 2, (a + c) / 2, (a + d) / 2, (b + d) / 2, (c + d) / 2});
        } while (std::next_permutation(axes, axes + 3));
    }
    return problem;
}

inline std::vector<int> nodesAt(const host::Problem& problem, int axis, double coordinate) {
    std::vector<int> nodes;
    for (std::size_t i = 0; i < problem.nodes.size(); ++i)
        if (std::abs(problem.nodes[i][axis] - coordinate) < 1e-12)
            nodes.push_back(static_cast<int>(i));
    return nodes;
}

/// Prescribes one global component of the nodes' displacement.
inline void hold(host::Problem& problem, const std::vector<int>& nodes, int axis, double value = 0.0) {
    for (const int node : nodes) {
        // One support per node gathers all its held components.
        auto support = std::ranges::find(problem.supports, node, &host::NodeSupport::node);
        if (support == problem.supports.end())
            support = problem.supports.insert(support, {node, host::Mat3::Identity(), {}});
        support->held[axis] = value;
    }
}

inline void clamp(host::Problem& problem, const std::vector<int>& nodes) {
    for (int axis = 0; axis < 3; ++axis)
        hold(problem, nodes, axis);
}

} // namespace tessara::testing
