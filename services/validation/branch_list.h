#pragma once

#include "interfaces/class_id.h"
#include "interfaces/id_list.h"

namespace tessara::validation {

/// The analysis branches of one database. Nothing adds a branch yet, so every operation meets an empty list.
class BranchList {
public:
    /// Replaces the branches by those stored in the database.
    void rebuildFromGroup() {}
    /// Forgets the branches without touching the database.
    void clear() {}
    void refreshResults() {}
    void markMesherDoneForModel(ObjectId /*model*/) {}
};

/// True also when there is no list, or no branch holds the object.
inline bool mesherNeedsRunFor(const BranchList* /*list*/, ObjectId /*id*/, ClassId /*classId*/) {
    return true;
}

} // namespace tessara::validation
