#pragma once

// What an environment's analysis made stands only for the loads and supports that it was made from. When they can no
// longer be carried onto the mesh (the last support went), the load table, the solutions and the results filled from
// them are taken back, so that nothing of the old analysis reads as current.

#include "interfaces/id_list.h"

namespace tessara::validation {

class BranchList;

/// Whether the environment still holds a load table or a solution of any kind.
bool holdsAnalysisOutputs(ObjectId environment);

/// Removes the environment's load table and solutions, and leaves every result of its validations, in all branches of
/// the list, as a new result reads: without values, valid range or error estimate.
void withdrawAnalysis(BranchList& branches, ObjectId environment);

} // namespace tessara::validation
