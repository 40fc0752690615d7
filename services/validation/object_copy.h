#pragma once

#include "interfaces/id_list.h"

namespace tessara::validation {

/// Copies an object and all that hangs below it under a new parent, inside the caller's transaction. Solutions, load
/// tables and the values of results are not copied; a mesh is, when it is current and suits the new model.
///
/// Answers the copy's id: 0, with nothing made, for an absent object, a class that cannot be copied or a parent of the
/// wrong class. A copy whose parent cannot be opened is made but not listed. A mesh, a result set and a material have
/// no parent, and `newParent` is ignored.
ObjectId copyByClass(ObjectId id, ObjectId newParent);

} // namespace tessara::validation
