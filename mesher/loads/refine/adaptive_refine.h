#pragma once

#include "interfaces/mesh.h"
#include "mesher/foundation/status.h"

#include <cstdint>
#include <span>

namespace tessara::mesher {

/// Splits all but the shortest edge of each element whose code is not `ITSAdaptive::kKeepElement`, at new nodes on the
/// model, improves the mesh and hands `update` what has changed. `elementCodes` has one code for each element of
/// `hostMesh`.
///
/// Needs a run that has no mesh yet. Fails on a cancel too; after a failure `update` is untouched.
Status adaptiveRefine(const ITSMesh& hostMesh, std::span<const std::int32_t> elementCodes, TSmeshUpdate& update);

} // namespace tessara::mesher
