// The two ends to which the meshing of a volume can come.
#pragma once

#include "mesher/attributes/run_state.h"
#include "mesher/entities/mbe3.h"
#include "mesher/foundation/pointer_list.h"
#include "mesher/geometry/cell_queries.h"

namespace tessara::mesher {

/// Improves the tetrahedra with which the volume has just been filled, and keeps `tets` current. The attribute's box
/// must hold the volume. After a failure there is no tetrahedron left in the mesher, nor in `tets`.
Status finishVolumeMesh(Topoid volume, PointerList<MBE3>& tets);

/// The last word on the elements, whatever made them: each is measured again from its nodes, and the first that is
/// unsound fails it, its corners noted.
Status checkElements(const PointerList<MBE3>& tets);

/// Releases every tetrahedron of the mesher. No link hears of it.
Status releaseAllTets();

/// Throws away every triangle, edge and node that no tetrahedron holds, and empties the mesh lists of `faces` and
/// their edges. No link hears of it.
Status discardVolumeMesh(const CellList& faces);

/// A triangle with a free side is a hole: a boundary triangle or a tetrahedron is missing, or a lump has been taken
/// for a cavity.
template <class Faces>
Status checkFilled(const Faces& faces) {
    for (const MBE2* face : faces) {
        if (!face->canTakeMBE3())
            continue;
        if (topoidDimension(face->getTopoid()) != kVolumeDimension)
            noteFailedEntity(face->getTopoid());
        return fail();
    }
    return Status::Ok;
}

/// Shows the host the model entities around a node at which meshing gives up.
void noteFailureAt(const MBE0& node);

} // namespace tessara::mesher
