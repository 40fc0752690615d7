#pragma once

#include "host/solver/element.h"
#include "host/solver/unknowns.h"

#include <Eigen/SparseCore>

namespace tessara::host {

/// A symmetric matrix over the unknowns, of which the lower triangle is stored: the triangle that CHOLMOD factorises
/// in place, where it would copy an upper one into that form for every factorisation.
using SymmetricMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, std::int64_t>;

/// A matrix of zeros with an entry for every pair of unknowns that an element couples, in compressed columns with
/// their rows ascending.
SymmetricMatrix makePattern(const Problem& problem, const Unknowns& unknowns);

/// The elements by the first of their unknowns. Added in this order, the columns that one element adds to are mostly
/// still in the cache for the next.
std::vector<int> orderElements(const Problem& problem, const Unknowns& unknowns);

/// Adds element matrices, given in global directions, to a matrix made by `makePattern`.
class Assembler {
public:
    Assembler(SymmetricMatrix& matrix, const Unknowns& unknowns);

    void add(const Tet10& nodes, const ElementMatrix& global);

private:
    SymmetricMatrix& matrix_;
    const Unknowns& unknowns_;
    ElementMatrix turned_;
    /// Whether more than one node has each unknown, as the nodes of a pin share one.
    std::vector<bool> shared_;
    /// For the column last looked at, the place of each of its rows in it. The later columns of the same node hold
    /// the same rows from their own down. Rows of other columns hold stale places.
    std::vector<std::int32_t> placeOfRow_;
};

} // namespace tessara::host
