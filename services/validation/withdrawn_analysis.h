#pragma once

// What an environment's analysis made stands only for the inputs that it was made from. When an input goes that nothing
// can be computed without, what was made from it is taken back, so that nothing of the old analysis reads as current:
// without a support, or without a mesh of the prototype's part, no load can be carried onto the mesh, so the load table
// goes with the solutions and results;
// without a material nothing can be solved, so the solutions and results go and the load table, which does not depend
// on it, stays.

#include "interfaces/id_list.h"

namespace tessara::validation {

class BranchList;

/// Whether the environment holds a solution, static or modal.
bool holdsSolutions(ObjectId environment);
/// Whether the environment still holds a load table or a solution of any kind.
bool holdsAnalysisOutputs(ObjectId environment);

/// Removes the environment's solutions, and leaves every result of its validations, in all branches of the list, as a
/// new result reads: without values, valid range or error estimate. The load table stays.
void withdrawSolutions(BranchList& branches, ObjectId environment);

/// Removes the environment's load table, and withdraws its solutions and results as above.
void withdrawAnalysis(BranchList& branches, ObjectId environment);

} // namespace tessara::validation
