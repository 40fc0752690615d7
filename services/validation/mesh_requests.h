#pragma once

// A due mesh, refinement or load-transfer step turned into requests to the host and the mesher. Meshing and refinement
// go through the host's mesh object, which runs the mesher; only load transfer loads the mesher itself.

#include "interfaces/result_set.h"
#include "interfaces/validation.h"
#include "services/validation/branch_objects.h"

#include <cstdint>
#include <vector>

namespace tessara::validation {

/// What the environment is analysed on: its own reference or refinement of the prototype's mesh, else that mesh.
ObjectId branchMesh(const BranchObjects& branch);

/// Meshes the branch's part anew. An accuracy outside [-1, 1] stands for the model's own. Retry means that the mesher
/// failed and other settings may help; only a failure flagged as the last attempt is reported. The prototype loses its
/// previous mesh whatever happens.
StepResult meshWithAccuracy(const BranchObjects& branch, double accuracy, bool lastAttempt);

/// Places the environment's loads and supports on the nodes of its mesh. The previous table goes first, so a failure
/// leaves the environment without one.
StepResult runLoadTransfer(const BranchObjects& branch);

/// Refines the environment's mesh where the element errors are largest. On failure the environment keeps its mesh.
StepResult refineMesh(const BranchObjects& branch, const ITSResultSet* elementErrors);

/// ITSAdaptive::kRefineElement or kKeepElement for each row of the errors; empty when there are none. The settings
/// ADAPTIVE_CUTOFF (percent, 90 when unset) and ADAPTIVE_SELECTION choose the rule.
std::vector<std::int32_t> selectElementsForRefinement(const ITSResultSet* elementErrors);

} // namespace tessara::validation
