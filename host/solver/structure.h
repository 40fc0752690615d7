#pragma once

#include "host/solver/cholesky.h"

#include <span>

namespace tessara::host {

/// The supported body with its stiffness: what the static, modal and topology analyses have in common.
class Structure {
public:
    /// Throws `NoSolution` for an impossible material or for supports that do not hold the body.
    explicit Structure(const Problem& problem);

    /// Assembles and factorises the stiffness. `stiffnessFactors` scales each element's; empty means 1 throughout.
    void factorise(const SolveProgress& progress, std::span<const double> stiffnessFactors = {});

    /// The displacements under the problem's loads, with the stiffness last factorised.
    NodalVectors displacements() const;

    const Unknowns& unknowns() const { return unknowns_; }
    const SymmetricMatrix& stiffness() const { return stiffness_; }
    /// The elements in the order of assembly.
    const std::vector<int>& elementOrder() const { return elementOrder_; }
    Eigen::VectorXd solve(const Eigen::VectorXd& load) const { return cholesky_.solve(load); }
    /// Throws `NoSolution` unless every value is finite, saying whether the stiffness is ill-conditioned.
    void requireFinite(const Eigen::VectorXd& values, const char* what) const;

private:
    /// Whether rounding left the displacements of the load all but a small share of their digits.
    bool keepsItsDigits(const Eigen::VectorXd& load, const Eigen::VectorXd& values) const;

    const Problem& problem_;
    Unknowns unknowns_;
    SymmetricMatrix stiffness_;
    std::vector<int> elementOrder_;
    Cholesky cholesky_;
    /// The forces that the elements add: inertia, free expansion and the reaction to prescribed displacements.
    NodalVectors elementForces_;
};

NodalVectors solveStatic(const Problem& problem, const SolveProgress& progress);

} // namespace tessara::host
