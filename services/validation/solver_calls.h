#pragma once

// The solve step of each analysis kind: the environment goes to the outside solver service, and what comes back is
// stored. The service is loaded for one solve at a time.

#include "interfaces/calculations.h"
#include "interfaces/result_set.h"
#include "interfaces/validation.h"
#include "services/validation/branch_objects.h"

#include <memory>

namespace tessara::validation {

/// The estimate made after the last static solve of this process; the adaptive check and the refinement read it.
ErrorEstimate& errorEstimate();

/// Replaces the environment's static solution and estimates its error onto the validation.
StepResult solveLinearStatic(const BranchObjects& branch);
/// Replaces the environment's modes and their frequencies.
StepResult solveModal(const BranchObjects& branch);
StepResult solveThermal(const BranchObjects& branch);
/// Optimises once for each topology result of the validation, which receives the densities of every iteration.
StepResult solveTopology(const BranchObjects& branch);

/// Spreads one value for each element onto the nodes of the environment's mesh: a corner takes the mean of its
/// elements, a mid-side node the mean of its two corners. Null without a mesh.
std::unique_ptr<ResultSet> nodalSetFromElementValues(ObjectId environment, const ITSResultSet& elementValues);

} // namespace tessara::validation
