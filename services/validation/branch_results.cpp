/*
 * Two BranchList members that only forward: one passes the whole list on, the other passes on the
 * objects of one branch.
 */
#include "services/validation/analysis_drivers.h"
#include "services/validation/branch_list.h"
#include "services/validation/mode_results.h"
#include "services/validation/result_posts.h"

namespace tessara::validation {

void BranchList::refreshResults() {
    refreshBranchResults(*this);
}

StepResult BranchList::runBranchStrainStressPost(AnalysisBranch& branch) {
    return runStrainStressPost(objectsOf(branch));
}

} // namespace tessara::validation
