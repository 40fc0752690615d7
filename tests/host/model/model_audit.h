#pragma once

#include "host/model/solid_model.h"

namespace tessara::testing {

/// Expects all that the engine relies on in a host's model, judging by its interface alone.
/// Edges may miss their faces and vertices by `gap`, a share of the model's size.
void auditModel(const host::SolidModel& model, double gap);

} // namespace tessara::testing
