// Judging tetrahedra that are not built yet against those they would replace.
#pragma once

#include "mesher/entities/replacement.h"
#include "mesher/foundation/pointer_queue.h"

#include <algorithm>
#include <span>
#include <vector>

namespace tessara::mesher {

/// A measure up to this is the rounding error of a flat tetrahedron, whose sign changes with the order of its corners.
inline constexpr double kFlatMeasure = 1e-10;

/// A swap must raise the worst metric by this factor.
inline constexpr double kImprovementFactor = 1.001;

/// The metric that the tetrahedron would have, with the mid-side points of those of its edges that exist: 20 for the
/// regular one, and never negative.
double tetShapeMeasure(const TetCorners& corners);

/// The metric of a 10-node element whose edges are as long as their two chords; never negative.
double tetShapeMeasure(const Tet10& nodes);

/// What new tetrahedra have to exceed to be better than `old` by `factor`. A flat one is never better.
inline double measureToBeat(EntitySpan<MBE3> old, double factor = 1.0) {
    return std::max(factor * summarizeMetrics(old).worst, kFlatMeasure);
}

/// By `tetShapeMeasure`.
inline bool allMeasuresExceed(std::span<const TetCorners> tets, double limit) {
    return std::ranges::all_of(tets, [limit](const TetCorners& tet) { return tetShapeMeasure(tet) > limit; });
}

/// The ids of the tetrahedra in the order of `sortPointerListOnMetric`; a negative metric counts as 0.
std::vector<std::int32_t> idsWorstFirst(const PointerQueue<MBE3>& tets);

} // namespace tessara::mesher
