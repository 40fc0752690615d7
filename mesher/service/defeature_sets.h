#pragma once

// The topology as defeaturing has left it so far, as sets of attributes in order of id.

#include "mesher/attributes/mesh_att_data.h"
#include "mesher/foundation/gen_array.h"
#include "mesher/foundation/pointer_list.h"

namespace tessara::mesher {

using AttSet = PointerList<MeshAttData>;

/// The entities that defeaturing has suppressed or made slaves.
using RemovedIds = GenArray<Topoid>;

AttSet toSet(const OrientedAttList& pairs);

/// The edges at a vertex or the faces at an edge, with those of its slaves: masters only, none suppressed.
inline AttSet usersOf(MeshAttData& attribute) {
    return toSet(attribute.getResolvedUsingEntities());
}

/// Everything that bounds one of the entities: masters only, none suppressed.
AttSet unionBoundingEntities(const AttSet& attributes);

/// Suppresses the entity with its slaves, and lists it.
void suppress(MeshAttData& attribute, RemovedIds& removed);

/// Makes `slave` share the mesh of `master` and suppresses the faces `between` them; lists all that go. The faces
/// left at the joined edge may no longer have their whole boundary on their own surface, and are marked so.
void mergeEdges(MeshAttData& master, MeshAttData& slave, bool reversed, const AttSet& between, RemovedIds& removed);

} // namespace tessara::mesher
