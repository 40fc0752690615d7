#pragma once

#include "interfaces/load_table.h"
#include "interfaces/progress.h"
#include "mesher/foundation/status.h"

#include <memory>

namespace tessara::mesher {

/// Imports the mesh of an environment into the current run and places the environment's loads and supports on its
/// nodes, in the units of the drawing. A load acts in full on each entity to which it is attached.
///
/// An entity without a mesh is passed over with a message on the console. The transfer fails, and `table` stays as it
/// is, when that loses a force or a moment, or when some load or support of the environment is placed nowhere.
Status transferLoadsToMesh(ObjectId environmentId, ProgressCallback progress, std::unique_ptr<NodalLoadTable>& table);

} // namespace tessara::mesher
