/*
 * Answers questions about topology by walking use chains, down from a cell to its boundary and up
 * from a boundary cell to its users. One depth-first collector gathers boundary cells for both the
 * closure and the connectivity test. The set it fills outlives a single call, so several cells can
 * be collected in turn without gathering a shared boundary cell twice.
 */
#include "mesher/geometry/cell_queries.h"

#include <algorithm>
#include <unordered_set>

namespace tessara::mesher {
namespace {

/// Only ever asked for membership, so no order depends on the addresses.
using CellSet = std::unordered_set<const QelEntity*>;

// Intermediate cells enter `seen` too, so an edge shared by two faces is descended into once.
// Cells below `dimension` are skipped before the insert.
void collectBoundary(const QelEntity& cell, int dimension, CellSet& seen, CellList& closure) {
    for (const QelUse& use : cell.downUses()) {
        const QelEntity& used = use.usedEntity();
        if (used.dimension() < dimension || !seen.insert(&used).second)
            continue;
        if (used.dimension() == dimension)
            closure.push_back(&used);
        else
            collectBoundary(used, dimension, seen, closure);
    }
}

/// Whether `vertex` is the first or the second of the edge's two ends; nothing for any other edge.
std::optional<bool> isFirstEnd(const QelEntity& edge, const QelEntity& vertex) {
    const QelUse* first = edge.firstDownUse();
    const QelUse* second = first ? first->nextDown() : nullptr;
    if (!second || second->nextDown())
        return std::nullopt;
    if (&first->usedEntity() != &vertex && &second->usedEntity() != &vertex)
        return std::nullopt;
    return &first->usedEntity() == &vertex;
}

const QelUse* findUse(const QelEntity& user, const QelEntity& used) {
    for (const QelUse& use : used.upUses())
        if (&use.user() == &user)
            return &use;
    return nullptr;
}

} // namespace

void cellClosure(const QelEntity& cell, int dimension, CellList& closure) {
    CellSet seen;
    // Cells already held must be marked first, or the walk would append them again.
    for (const QelEntity* held : closure)
        if (held->dimension() == dimension)
            seen.insert(held);
    collectBoundary(cell, dimension, seen, closure);
}

CellList cellClosure(const QelEntity& cell, int dimension) {
    CellList closure;
    cellClosure(cell, dimension, closure);
    return closure;
}

bool cellsConnected(std::span<const QelEntity* const> cells, int dimension) {
    if (cells.empty())
        return false;
    CellSet unreached(cells.begin(), cells.end());
    unreached.erase(cells.front());
    CellList pending{cells.front()};
    CellSet seen;
    CellList boundary;

    // `boundary` only grows, and `visited` marks how far its users have been followed. Erasing
    // from `unreached` both tests membership and keeps a cell from being queued twice.
    for (std::size_t visited = 0; !pending.empty();) {
        const QelEntity* cell = pending.back();
        pending.pop_back();
        collectBoundary(*cell, dimension - 1, seen, boundary);
        if (boundary.size() <= 1)
            return false;
        for (; visited < boundary.size(); ++visited)
            for (const QelUse& use : boundary[visited]->upUses())
                if (unreached.erase(&use.user()) != 0)
                    pending.push_back(&use.user());
    }
    return unreached.empty();
}

std::optional<LoopNeighbours> loopNeighboursAtVertex(const QelEntity& face, std::span<const QelEntity* const> edges,
                                                     const QelEntity& vertex) {
    LoopNeighbours neighbours;
    int meeting = 0;
    for (const QelUse& vertexUse : vertex.upUses()) {
        const QelEntity& edge = vertexUse.user();
        if (std::ranges::find(edges, &edge) == edges.end())
            continue;
        const std::optional<bool> firstEnd = isFirstEnd(edge, vertex);
        // The count comes before the face test, so a listed edge that the face does not use still
        // counts toward the two.
        if (++meeting > 2 || !firstEnd)
            return std::nullopt;
        const QelUse* edgeUse = findUse(face, edge);
        if (!edgeUse)
            continue;

        // An edge used with sense true leaves its first end, one with sense false its second, so
        // equal flags mean leaving. Two leaving edges fill the same slot, and the empty other one
        // then gives no result.
        const bool leavesVertex = edgeUse->sense() == *firstEnd;
        (leavesVertex ? neighbours.edgeA : neighbours.edgeB) = &edge;
        (leavesVertex ? neighbours.firstEndA : neighbours.firstEndB) = *firstEnd;
    }
    if (!neighbours.edgeA || !neighbours.edgeB)
        return std::nullopt;
    return neighbours;
}

} // namespace tessara::mesher
