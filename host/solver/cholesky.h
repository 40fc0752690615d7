#pragma once

#include "host/solver/assembly.h"

#include <memory>

namespace tessara::host {

/// The supernodal Cholesky factorisation of matrices that share one pattern.
class Cholesky {
public:
    /// Analyses the pattern, whose unknowns are numbered in their order of elimination, so that the factorisation reads
    /// each matrix as it stands.
    explicit Cholesky(const SymmetricMatrix& pattern);
    ~Cholesky();

    /// Throws `NoSolution` when the matrix is singular.
    void factorise(const SymmetricMatrix& matrix);
    Eigen::VectorXd solve(const Eigen::VectorXd& rightSide) const;

private:
    struct Library;
    std::unique_ptr<Library> library_;
};

} // namespace tessara::host
