// Filling a volume through the mesher's own advancing front.
#pragma once

#include "mesher/entities/queue_links.h"

namespace tessara::mesher {

/// Fills the growth sides of a closed boundary with improved tetrahedra, or fails. After a failure there is no
/// tetrahedron left.
Status meshVolumeTetra(Topoid volume, PointerList<MBE2>& boundaryFaces, PointerList<MBE3>& tets);

/// The clock by which the element queue judges whether the fill runs away; the wall clock when null.
struct FrontFillClock {
    MBE3ToElemQueue::Clock clock = nullptr;
};
FrontFillClock& frontFillClock();

} // namespace tessara::mesher
