#include "host/solver/assembly.h"

#include <algorithm>
#include <span>

namespace tessara::host {
namespace {

void sortUnique(std::vector<int>& values) {
    if (!std::ranges::is_sorted(values))
        std::ranges::sort(values);
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

} // namespace

NodeGraph connectNodes(const Problem& problem) {
    NodeGraph graph(problem.nodes.size());
    for (const Tet10& element : problem.elements)
        for (const int node : element)
            graph[node].insert(graph[node].end(), element.begin(), element.end());
    for (std::vector<int>& neighbours : graph)
        sortUnique(neighbours);
    return graph;
}

SymmetricMatrix makePattern(const NodeGraph& graph, const Unknowns& unknowns) {
    std::vector<std::vector<int>> rowsOfColumn(unknowns.count());
    std::vector<int> coupled;
    for (std::size_t node = 0; node < graph.size(); ++node) {
        coupled.clear();
        for (const int neighbour : graph[node])
            for (const int unknown : unknowns.motion(neighbour).unknown)
                if (unknown != NodeMotion::kHeld)
                    coupled.push_back(unknown);
        sortUnique(coupled);
        for (const int column : unknowns.motion(static_cast<int>(node)).unknown)
            if (column != NodeMotion::kHeld)
                rowsOfColumn[column].insert(rowsOfColumn[column].end(), coupled.begin(),
                                            std::ranges::upper_bound(coupled, column));
    }

    std::size_t entries = 0;
    for (std::vector<int>& rows : rowsOfColumn) {
        sortUnique(rows);
        entries += rows.size();
    }
    SymmetricMatrix matrix(unknowns.count(), unknowns.count());
    matrix.reserve(static_cast<Eigen::Index>(entries));
    for (int column = 0; column < unknowns.count(); ++column) {
        matrix.startVec(column);
        for (const int row : rowsOfColumn[column])
            matrix.insertBack(row, column) = 0.0;
    }
    matrix.finalize();
    return matrix;
}

void addElement(SymmetricMatrix& matrix, const Unknowns& unknowns, const Tet10& nodes, ElementMatrix element) {
    struct Slot {
        int unknown;
        int local;
    };
    std::array<Slot, 30> slots;
    std::size_t count = 0;
    for (int a = 0; a < 10; ++a) {
        const NodeMotion& motion = unknowns.motion(nodes[a]);
        if (motion.supported) {
            element.middleCols<3>(3 * a) = element.middleCols<3>(3 * a) * motion.directions;
            element.middleRows<3>(3 * a) = motion.directions.transpose() * element.middleRows<3>(3 * a);
        }
        for (int k = 0; k < 3; ++k)
            if (motion.unknown[k] != NodeMotion::kHeld)
                slots[count++] = {motion.unknown[k], 3 * a + k};
    }
    const std::span used(slots.data(), count);
    std::ranges::sort(used, {}, &Slot::unknown);

    // Both a column's rows and the slots ascend, so one walk along the column finds every entry.
    for (const Slot& column : used) {
        std::int64_t entry = matrix.outerIndexPtr()[column.unknown];
        for (const Slot& row : used) {
            if (row.unknown > column.unknown)
                break;
            while (matrix.innerIndexPtr()[entry] != row.unknown)
                ++entry;
            matrix.valuePtr()[entry] += element(row.local, column.local);
        }
    }
}

} // namespace tessara::host
