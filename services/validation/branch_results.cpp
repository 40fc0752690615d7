#include "services/validation/branch_list.h"

namespace tessara::validation {

void BranchList::refreshResults() {}

StepResult BranchList::runBranchStrainStressPost(AnalysisBranch& /*branch*/) {
    return StepResult::Failed;
}

} // namespace tessara::validation
