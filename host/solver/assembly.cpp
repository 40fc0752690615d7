#include "host/solver/assembly.h"

#include "host/solver/huge_pages.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <span>

namespace tessara::host {
namespace {

void sortUnique(std::vector<int>& values) {
    std::ranges::sort(values);
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

/// A list for each of a range of keys, in one block.
struct Lists {
    std::vector<int> starts;
    std::vector<int> items;

    std::span<const int> operator[](std::size_t key) const {
        return std::span(items).subspan(starts[key], starts[key + 1] - starts[key]);
    }
};

/// Fills lists from the (key, item) pairs that `forEachPair` hands to its argument, in two passes: one to count and
/// one to place.
template <class ForEachPair>
Lists gatherLists(std::size_t keys, const ForEachPair& forEachPair) {
    Lists lists{std::vector<int>(keys + 1, 0), {}};
    forEachPair([&](int key, int) { ++lists.starts[key + 1]; });
    std::partial_sum(lists.starts.begin(), lists.starts.end(), lists.starts.begin());
    lists.items.resize(lists.starts.back());
    std::vector<int> next(lists.starts.begin(), lists.starts.end() - 1);
    forEachPair([&](int key, int item) { lists.items[next[key]++] = item; });
    return lists;
}

int firstUnknown(const Unknowns& unknowns, int node) {
    int first = unknowns.count();
    for (const int unknown : unknowns.motion(node).unknown)
        if (unknown != NodeMotion::kHeld)
            first = std::min(first, unknown);
    return first;
}

/// For each node, the nodes that share an element with it, itself included, by their first unknown and then their
/// number. Each node is added to the lists of its neighbours in that order, so that no list needs sorting. Nodes
/// without unknowns are in no list.
Lists neighboursInOrder(const Problem& problem, const Unknowns& unknowns) {
    const std::size_t nodeCount = problem.nodes.size();
    const Lists elementsOfNode = gatherLists(nodeCount, [&](const auto& add) {
        for (std::size_t e = 0; e < problem.elements.size(); ++e)
            for (const int node : problem.elements[e])
                add(node, static_cast<int>(e));
    });
    std::vector<std::pair<int, int>> ranked;
    for (std::size_t node = 0; node < nodeCount; ++node)
        if (const int first = firstUnknown(unknowns, static_cast<int>(node)); first < unknowns.count())
            ranked.emplace_back(first, static_cast<int>(node));
    std::ranges::sort(ranked);
    // The last node whose neighbours met each node.
    std::vector<int> seen(nodeCount);
    return gatherLists(nodeCount, [&](const auto& add) {
        std::ranges::fill(seen, -1);
        for (const auto& [first, node] : ranked) {
            for (const int element : elementsOfNode[node]) {
                for (const int neighbour : problem.elements[element]) {
                    if (seen[neighbour] != node) {
                        seen[neighbour] = node;
                        add(neighbour, node);
                    }
                }
            }
        }
    });
}

/// The unknowns that the elements round a node couple to its own, ascending. The last node's are kept, since a
/// node's own unknowns are consecutive.
class Coupling {
public:
    Coupling(const Problem& problem, const Unknowns& unknowns)
        : unknowns_(unknowns), neighbours_(neighboursInOrder(problem, unknowns)) {}

    const std::vector<int>& of(int node) {
        if (node == node_)
            return coupled_;
        node_ = node;
        coupled_.clear();
        for (const int neighbour : neighbours_[node])
            for (const int unknown : unknowns_.motion(neighbour).unknown)
                if (unknown != NodeMotion::kHeld)
                    coupled_.push_back(unknown);
        // A node's unknowns ascend, and each is below the next node's, except where a pin shares one.
        if (!std::ranges::is_sorted(coupled_, std::less_equal<>()))
            sortUnique(coupled_);
        return coupled_;
    }

private:
    const Unknowns& unknowns_;
    Lists neighbours_;
    int node_ = -1;
    std::vector<int> coupled_;
};

} // namespace

SymmetricMatrix makePattern(const Problem& problem, const Unknowns& unknowns) {
    const int size = unknowns.count();
    // Most unknowns belong to one node; one that a pin shares, to each of its nodes.
    const Lists nodesOfUnknown = gatherLists(size, [&](const auto& add) {
        for (std::size_t node = 0; node < problem.nodes.size(); ++node)
            for (const int unknown : unknowns.motion(static_cast<int>(node)).unknown)
                if (unknown != NodeMotion::kHeld)
                    add(unknown, static_cast<int>(node));
    });

    // A column holds what its nodes couple, from its own row down.
    Coupling coupling(problem, unknowns);
    std::vector<int> shared;
    const auto rowsOf = [&](int column) -> std::span<const int> {
        const std::span<const int> owners = nodesOfUnknown[column];
        const std::vector<int>* coupled = &coupling.of(owners[0]);
        if (owners.size() > 1) {
            shared.clear();
            for (const int owner : owners) {
                const std::vector<int>& ofOwner = coupling.of(owner);
                shared.insert(shared.end(), ofOwner.begin(), ofOwner.end());
            }
            sortUnique(shared);
            coupled = &shared;
        }
        return {std::ranges::lower_bound(*coupled, column), coupled->end()};
    };

    SymmetricMatrix matrix(size, size);
    // Some forty rows a column in a mesh of quadratic tetrahedra.
    const auto capacity = static_cast<Eigen::Index>(size) * 48;
    matrix.reserve(capacity);
    adviseHugePages(matrix.valuePtr(), capacity * sizeof(double));
    adviseHugePages(matrix.innerIndexPtr(), capacity * sizeof(std::int64_t));
    for (int column = 0; column < size; ++column) {
        matrix.startVec(column);
        for (const int row : rowsOf(column))
            matrix.insertBackByOuterInner(column, row) = 0.0;
    }
    matrix.finalize();
    return matrix;
}

std::vector<int> orderElements(const Problem& problem, const Unknowns& unknowns) {
    std::vector<std::pair<int, int>> firstUnknowns;
    firstUnknowns.reserve(problem.elements.size());
    for (std::size_t e = 0; e < problem.elements.size(); ++e) {
        int first = unknowns.count();
        for (const int node : problem.elements[e])
            first = std::min(first, firstUnknown(unknowns, node));
        firstUnknowns.emplace_back(first, static_cast<int>(e));
    }
    std::ranges::sort(firstUnknowns);
    std::vector<int> order;
    order.reserve(firstUnknowns.size());
    for (const auto& [first, element] : firstUnknowns)
        order.push_back(element);
    return order;
}

Assembler::Assembler(SymmetricMatrix& matrix, const Unknowns& unknowns)
    : matrix_(matrix), unknowns_(unknowns), shared_(static_cast<std::size_t>(unknowns.count())),
      placeOfRow_(static_cast<std::size_t>(unknowns.count())) {
    std::vector<bool> seen(shared_.size());
    for (int node = 0; node < unknowns.nodeCount(); ++node) {
        for (const int unknown : unknowns.motion(node).unknown) {
            if (unknown != NodeMotion::kHeld) {
                shared_[unknown] = seen[unknown];
                seen[unknown] = true;
            }
        }
    }
}

void Assembler::add(const Tet10& nodes, const ElementMatrix& global) {
    struct Slot {
        int unknown;
        int local;
    };
    std::array<Slot, 30> slots;
    std::array<std::size_t, 11> nodeStarts{};
    std::size_t count = 0;
    // A supported node's rows and columns turn to its own directions.
    const ElementMatrix* matrix = &global;
    for (int a = 0; a < 10; ++a) {
        const NodeMotion& motion = unknowns_.motion(nodes[a]);
        if (motion.supported) {
            if (matrix == &global)
                turned_ = global;
            matrix = &turned_;
            turned_.middleCols<3>(3 * a) = turned_.middleCols<3>(3 * a) * motion.directions;
            turned_.middleRows<3>(3 * a) = motion.directions.transpose() * turned_.middleRows<3>(3 * a);
        }
        for (int k = 0; k < 3; ++k)
            if (motion.unknown[k] != NodeMotion::kHeld)
                slots[count++] = {motion.unknown[k], 3 * a + k};
        nodeStarts[a + 1] = count;
    }
    // The rows by their unknowns, so that those of a column, from its own row down, are the end of the list. The sort
    // is stable, so that the shares of a shared unknown are added in the same order as before.
    std::array<Slot, 30> byUnknown;
    for (std::size_t s = 0; s < count; ++s) {
        std::size_t place = s;
        for (; place > 0 && byUnknown[place - 1].unknown > slots[s].unknown; --place)
            byUnknown[place] = byUnknown[place - 1];
        byUnknown[place] = slots[s];
    }
    const std::span sorted(byUnknown.data(), count);

    const std::int64_t* const starts = matrix_.outerIndexPtr();
    const std::int64_t* const rows = matrix_.innerIndexPtr();
    double* const values = matrix_.valuePtr();
    const auto look = [&](int column) {
        const std::int64_t* const columnRows = rows + starts[column];
        const auto length = static_cast<std::int32_t>(starts[column + 1] - starts[column]);
        for (std::int32_t place = 0; place < length; ++place)
            placeOfRow_[columnRows[place]] = place;
    };
    const auto addColumn = [&](const Slot& column, std::int64_t shorter) {
        double* const columnValues = values + starts[column.unknown] - shorter;
        const double* const columnEntries = matrix->col(column.local).data();
        for (const Slot& row :
             std::ranges::subrange(std::ranges::lower_bound(sorted, column.unknown, {}, &Slot::unknown), sorted.end()))
            columnValues[placeOfRow_[row.unknown]] += columnEntries[row.local];
    };
    // The columns of a node's own unknowns hold what the node couples from their own rows down, so each is the end of
    // the first of them, and its rows stand as many places higher as it is shorter. A shared unknown's column is
    // looked at alone.
    for (int a = 0; a < 10; ++a) {
        int first = unknowns_.count();
        for (std::size_t s = nodeStarts[a]; s < nodeStarts[a + 1]; ++s) {
            if (shared_[slots[s].unknown]) {
                look(slots[s].unknown);
                addColumn(slots[s], 0);
            } else {
                first = std::min(first, slots[s].unknown);
            }
        }
        if (first == unknowns_.count())
            continue;
        look(first);
        const std::int64_t firstLength = starts[first + 1] - starts[first];
        for (std::size_t s = nodeStarts[a]; s < nodeStarts[a + 1]; ++s) {
            const int column = slots[s].unknown;
            if (!shared_[column])
                addColumn(slots[s], firstLength - (starts[column + 1] - starts[column]));
        }
    }
}

} // namespace tessara::host
