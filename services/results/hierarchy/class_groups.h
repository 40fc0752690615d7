#pragma once

#include "interfaces/event_dispatcher.h"

namespace tessara::hierarchy {

/// A handler of EventKind::Object that keeps each group named by groupOfClass() equal to the objects of its class.
void syncClassGroups(TSEvent& event);

} // namespace tessara::hierarchy
