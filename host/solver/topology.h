#pragma once

#include "host/solver/problem.h"

namespace tessara::host {

/// Hears each iteration's density of every element, from 0 (void) to 1 (solid).
using DensityCallback = std::function<void(const std::vector<double>& densities)>;

/// Looks for the stiffest design that keeps a fraction of the volume, by penalised densities (SIMP), filtered
/// sensitivities and optimality criteria. The loads stay those of the solid part.
/// Answers the elastic energy of the last design that was analysed.
double optimiseTopology(const Problem& problem, double keptFraction, int iterations, const DensityCallback& onIteration,
                        const SolveProgress& progress);

} // namespace tessara::host
