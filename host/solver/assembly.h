#pragma once

#include "host/solver/element.h"
#include "host/solver/unknowns.h"

#include <Eigen/SparseCore>

namespace tessara::host {

/// A symmetric matrix over the unknowns, of which the upper triangle is stored.
using SymmetricMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, std::int64_t>;

/// For each node, in ascending order, the nodes that share an element with it, itself included.
using NodeGraph = std::vector<std::vector<int>>;

NodeGraph connectNodes(const Problem& problem);

/// A matrix of zeros with an entry for every pair of unknowns that an element couples.
SymmetricMatrix makePattern(const NodeGraph& graph, const Unknowns& unknowns);

/// Adds an element's matrix, given in global directions, to a matrix made by `makePattern`.
void addElement(SymmetricMatrix& matrix, const Unknowns& unknowns, const Tet10& nodes, ElementMatrix element);

} // namespace tessara::host
