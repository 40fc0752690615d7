// Questions about the host's topology. Every answer follows the order of the host's use chains.
#pragma once

#include "interfaces/host_model.h"

#include <optional>
#include <span>
#include <vector>

namespace tessara::mesher {

using CellList = std::vector<const QelEntity*>;

/// Appends the cells of `dimension` on the boundary of `cell` that `closure` does not hold yet, depth first.
void cellClosure(const QelEntity& cell, int dimension, CellList& closure);

/// The cells of `dimension` on the boundary of `cell`, each once, depth first.
CellList cellClosure(const QelEntity& cell, int dimension);

/// Whether `cells`, distinct and all of `dimension`, hang together through the cells one dimension lower. A set whose
/// first cell has fewer than two boundary cells, such as a closed edge, does not count as connected.
bool cellsConnected(std::span<const QelEntity* const> cells, int dimension);

/// The two edges that meet at a corner of a face's loop.
struct LoopNeighbours {
    const QelEntity* edgeA = nullptr; ///< leaves the vertex, going round with the face on the left
    bool firstEndA = false;           ///< whether the vertex is the start vertex of `edgeA`
    const QelEntity* edgeB = nullptr; ///< arrives at the vertex
    bool firstEndB = false;           ///< whether the vertex is the start vertex of `edgeB`
};

/// Nothing unless exactly two of `edges` meet at `vertex`, both open, one leaving it and one arriving.
std::optional<LoopNeighbours> loopNeighboursAtVertex(const QelEntity& face, std::span<const QelEntity* const> edges,
                                                     const QelEntity& vertex);

} // namespace tessara::mesher
