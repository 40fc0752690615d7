#pragma once

#include "interfaces/qel.h"

namespace tessara::host {

/// Registers every class that the engine expects of its host, and makes `qel` this module's application object.
/// Call it once the engine is up and before a database is loaded.
void registerHostClasses(TSQel& qel);

} // namespace tessara::host
