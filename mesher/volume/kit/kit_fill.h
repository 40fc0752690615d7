// Filling a volume through the tetrahedron kit.
#pragma once

#include "mesher/entities/mbe3.h"
#include "mesher/foundation/pointer_list.h"

#include <cstdint>
#include <map>

namespace tessara::mesher {

/// Fills the growth sides of a closed boundary with improved tetrahedra. When the kit declines, nothing is made and
/// `retryFlag` is set: it may yet succeed on the same triangles in another order. A failure may leave tetrahedra.
Status meshVolumeDelaunay(Topoid volume, const PointerList<MBE2>& boundaryFaces, bool& retryFlag,
                          PointerList<MBE3>& tets);

/// An interior point for the kit, with a value whose meaning is the kit's.
struct ExtraPoint {
    double value = 0.0;
    Point3 position;
};
using ExtraPointMap = std::map<Serial, ExtraPoint>;

/// `meshVolumeDelaunay` without the improvement. `tetEstimate` sizes the kit's work array. Switches both linear modes
/// off.
Status runTetMesher(Topoid volume, std::int32_t tetEstimate, const PointerList<MBE2>& boundaryFaces,
                    const ExtraPointMap& extraPointMap, bool& retryFlag, PointerList<MBE3>& tets);

} // namespace tessara::mesher
