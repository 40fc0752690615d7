#pragma once

#include "interfaces/event_dispatcher.h"

namespace tessara::validation {

/// A handler of EventKind::Object. Keeps the structure tree in step with the database, and removes with an object what
/// was made for it: solutions, load table, meshes, plots, result sets. It removes no child of the hierarchy and no
/// load.
void syncViewStructure(TSEvent& event);

} // namespace tessara::validation
