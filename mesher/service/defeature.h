#pragma once

// Removes small features from the mesher's view of a region. The host's model is never changed: attributes are
// suppressed or made slaves, and an entity that carries a load or a support stays a master and is meshed.

#include "interfaces/id_list.h"
#include "interfaces/topoid.h"
#include "mesher/foundation/status.h"

namespace tessara::mesher {

/// Treats the narrow faces, narrowest first, then the short edges, shortest first. Appends the ids of the entities
/// suppressed or made slaves, ascending; a collapsed short edge is itself not among them. On failure appends nothing,
/// but the marks made so far stay.
Status defeatureGeometry(Topoid regionId, TSIdList& ids);

/// Undoes every merge and asks the host again which vertices, edges and faces carry loads or supports.
Status refreshDefeaturableFlags(Topoid regionId);

} // namespace tessara::mesher
