#pragma once

// The posts that fill a validation's results from its environment's solution, and the error estimate of a static
// solution. Sets attached to results are transient: a loaded database has results without values, and its posts are
// due again.

#include "interfaces/calculations.h"
#include "interfaces/result_set.h"
#include "interfaces/result_type.h"
#include "interfaces/validation.h"
#include "services/validation/branch_objects.h"

#include <memory>

namespace tessara::validation {

/// The strains, stresses and deformations asked of the validation, and the evaluation of its stress answers.
StepResult runStrainStressPost(const BranchObjects& branch);
/// One result type computed on demand; null when it cannot be. The set is the caller's.
std::unique_ptr<ResultSet> runSingleTypePost(const BranchObjects& branch, ResultType type);
/// The element errors of the environment's static solution; no set when there is no estimate.
ErrorEstimate estimateError(const BranchObjects& branch);
/// Gives each frequency-mode result the displacement magnitude of its mode, and the mode's frequency as its range.
StepResult modalPost(const BranchObjects& branch);
/// No analysis makes a temperature solution, so there is nothing to show.
StepResult thermalPost();

/// A one-column set of the length of the first three values of each row.
std::unique_ptr<ResultSet> makeMagnitudeSet(const ITSResultSet& source);
/// A new set holding one column of the source; null when the registry makes none.
std::unique_ptr<ResultSet> wrapResultSet(const ITSResultSet& source, std::int32_t column);

/// Whether the objects owned by posted results are removed only in the editions that ask for it, or always.
enum class OwnedObjects { RemoveInEdition, RemoveAlways };
/// Removes the plots and other objects that the results own, and lets the host hear of it.
void removeOwnedObjects(const TSIdList& results, OwnedObjects when);

} // namespace tessara::validation
