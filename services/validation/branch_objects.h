#pragma once

#include "interfaces/class_id.h"
#include "interfaces/id_list.h"

namespace tessara::validation {

/// The objects of one analysis branch that its steps work on; 0 for a member that the branch lacks.
struct BranchObjects {
    ObjectId drawing = 0;
    ObjectId model = 0;
    ObjectId prototype = 0;
    ObjectId environment = 0;
    ObjectId validation = 0;
};

} // namespace tessara::validation
