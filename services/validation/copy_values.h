#pragma once

// What a copy takes from its source: the object's own values, none of its relations and nothing that was computed.

#include "interfaces/answers.h"
#include "interfaces/hierarchy.h"
#include "interfaces/loads.h"
#include "interfaces/material.h"
#include "interfaces/mesh.h"
#include "interfaces/result.h"
#include "interfaces/result_set.h"

namespace tessara::validation {

void copyValues(const TSProject& source, TSProject& copy);
void copyValues(const TSModel& source, TSModel& copy);
void copyValues(const TSPrototype& source, TSPrototype& copy);
void copyValues(const TSEnvironment& source, TSEnvironment& copy);
void copyValues(const TSValidationItem& source, TSValidationItem& copy);
void copyValues(const TSResult& source, TSResult& copy);
void copyValues(const TSAnswer& source, TSAnswer& copy);
void copyValues(const TSSubAnswer& source, TSSubAnswer& copy);
/// Both are of one class.
void copyValues(const TSBoundaryCondition& source, TSBoundaryCondition& copy);
void copyValues(const TSmesh& source, TSmesh& copy);
void copyValues(const ResultSet& source, ResultSet& copy);
void copyValues(const MaterialObject& source, MaterialObject& copy);

} // namespace tessara::validation
