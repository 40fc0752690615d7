#pragma once

#include "host/solver/problem.h"

namespace tessara::host {

struct Mode {
    /// In Hz.
    double frequency;
    /// Scaled so that the largest displacement is 1.
    NodalVectors shape;
};

/// The lowest natural modes, in ascending order. Loads and prescribed displacements play no part.
std::vector<Mode> solveModes(const Problem& problem, int count, const SolveProgress& progress);

} // namespace tessara::host
