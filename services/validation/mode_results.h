#pragma once

// What a loaded database needs before its results can be brought up to date: environments forget the loads and
// supports that are gone, and the modal answers of older data become the six frequency-mode results that the modal
// post fills.

#include "services/validation/branch_list.h"

namespace tessara::validation {

void refreshBranchResults(BranchList& branches);

} // namespace tessara::validation
