#pragma once

#include "host/solver/assembly.h"

#include <memory>

namespace tessara::host {

/// The supernodal Cholesky factorisation of matrices that share one pattern.
class Cholesky {
public:
    /// Chooses the order of elimination, by nested dissection of the nodes.
    Cholesky(const SymmetricMatrix& pattern, const NodeGraph& graph, const Unknowns& unknowns);
    ~Cholesky();

    /// Throws `NoSolution` when the matrix is singular.
    void factorise(const SymmetricMatrix& matrix);
    Eigen::VectorXd solve(const Eigen::VectorXd& rightSide) const;

private:
    struct Library;
    std::unique_ptr<Library> library_;
};

} // namespace tessara::host
