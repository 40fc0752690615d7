#pragma once

#include "mesher/entities/volume_smoothing.h"

namespace tessara::mesher {

/// The stored metric; 0 when that is negative, or the Jacobian determinant is not positive throughout the element.
double soundMetric(const MBE3& tet);

/// The last resort for tetrahedra whose `soundMetric` is at most `Parameter::MinTetShapeMeasure`: draws their mid-side
/// points off the geometry toward their chords and, where that is not enough, straightens their edges. `mended` says
/// whether none is left. Fails on a cancel too, and switches both linear modes off for good.
///
/// `iteration` and `last`, the statistics of that iteration, are for the report; straightening counts as an iteration.
Status repairMidSides(const PointerQueue<MBE3>& tets, int& iteration, const TetStatistics& last, bool& mended);

} // namespace tessara::mesher
