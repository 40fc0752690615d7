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

    /// Throws `NoSolution` when the matrix is singular or holds a number that is not finite.
    void factorise(const SymmetricMatrix& matrix);
    Eigen::VectorXd solve(const Eigen::VectorXd& rightSide) const;
    /// The reciprocal of the matrix's condition number in the 1-norm, estimated from a few solves with the last factor
    /// the first time it is asked: from 0 (singular) to 1; 1 with no unknowns.
    double conditionEstimate() const;
    /// Below this estimate rounding may take every digit of a solution, though its matrix is not singular. A thin part
    /// well held reads 1e-14 and keeps five digits or more.
    static constexpr double kIllConditioned = 1e-15;

private:
    struct Library;
    std::unique_ptr<Library> library_;
};

} // namespace tessara::host
