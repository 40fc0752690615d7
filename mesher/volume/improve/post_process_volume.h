#pragma once

#include "mesher/entities/mbe3.h"
#include "mesher/foundation/pointer_queue.h"

namespace tessara::mesher {

/// Improves the tetrahedra of a volume by swaps, repairs, splits and smoothing, in rounds, until a round no longer
/// pays. Where an element stays invalid, its mid-side points are drawn off the geometry toward their chords.
///
/// After a success the Jacobian determinant of every element is positive throughout it. Fails on a cancel too.
/// Whatever the outcome, `tets` then holds exactly the tetrahedra of the volume, and no entity has a link.
/// Leaves `Option::ImprovingVolume` on.
Status postProcessVolumeMesh(Topoid volume, TetQualityMode qualityMode, PointerQueue<MBE3>& tets);

} // namespace tessara::mesher
