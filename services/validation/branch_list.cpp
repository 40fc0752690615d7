#include "services/validation/branch_list.h"

namespace tessara::validation {

void BranchList::rebuildFromGroup() {
    branches_.clear();
}

void BranchList::clear() {
    branches_.clear();
}

void BranchList::markMesherDoneForModel(ObjectId /*model*/) {}

bool mesherNeedsRunFor(const BranchList* /*list*/, ObjectId /*id*/, ClassId /*classId*/) {
    return true;
}

} // namespace tessara::validation
