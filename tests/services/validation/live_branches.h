#pragma once

// The branches that the running validation service keeps for the current database.

#include "services/validation/branch_list.h"
#include "services/validation/view_base.h"

#include <stdexcept>
#include <string>

namespace tessara::testing {

inline validation::BranchList& branchList() {
    return dynamic_cast<validation::ViewBase&>(*currentViewBase()).branchList();
}

inline validation::AnalysisBranch& branchOf(ObjectId validation) {
    validation::AnalysisBranch* branch = branchList().findBranchByValidation(validation);
    if (!branch)
        throw std::runtime_error("no branch for validation " + std::to_string(validation));
    return *branch;
}

} // namespace tessara::testing
