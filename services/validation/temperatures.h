#pragma once

#include "interfaces/id_list.h"

namespace tessara::validation {

/// Adds a transient TemperatureRecord with the environment's temperatures, both 0 when they do not apply.
/// Answers its id, or 0 when none could be made. The caller removes it.
ObjectId makeTemperatureRecord(ObjectId environment);

} // namespace tessara::validation
