#pragma once

// One run of the mesher, from its loading to its unloading. Both answer a `mesh_status`, in which kCancelled means that
// the request's progress function asked for the stop.

#include "interfaces/mesh.h"
#include "interfaces/mesher.h"

namespace tessara::host {

std::int32_t runMeshing(const MeshRequest& request, TSmesh& mesh);
std::int32_t runRefinement(const MeshRequest& request, ITSMesh& mesh, TSmeshUpdate& update);

} // namespace tessara::host
