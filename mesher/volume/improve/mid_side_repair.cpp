/*
 * Makes degenerate curved tetrahedra usable by changing the mid-side points of their edges, in two
 * stages of rising severity. Relaxing runs over all elements first; straightening follows only if
 * some are still at fault. Both stages use the same edge loop, which leaves an element alone once
 * its sound metric is above the limit, and the count of zeros measured after each stage decides
 * the result.
 */
#include "mesher/volume/improve/mid_side_repair.h"

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/scoped_value.h"
#include "mesher/volume/improve/jacobian_sign.h"
#include "mesher/volume/improve/quality_table.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

constexpr int kMaxRelaxingSweeps = 6;

// Progress, in per cent.
constexpr int kFirstPercent = 5;
constexpr int kLastPercent = 95;
// A full repair advances by 5 + 3 + 2 = 10 per cent, one that ends after relaxing by 5.
constexpr int kRelaxingShare = 5;
constexpr int kStraighteningShare = 3;
constexpr int kMeasuringShare = 2;

double degeneracyLimit() {
    return getMesherParameter(Parameter::MinTetShapeMeasure);
}

/// Visits the tetrahedra while the progress rises by `share` from `percent`.
template <class Visit>
Status visitWithProgress(const PointerQueue<MBE3>& tets, int& percent, int share, Visit visit) {
    std::int64_t done = 0;
    for (MBE3* tet : tets) {
        // Multiplies before dividing, or the integer quotient would stay 0. With `percent` 10,
        // `share` 5 and 200 tetrahedra, the one after the first 100 reports 10 + 500 / 200 = 12.
        // An empty queue never gets to the division.
        TS_TRY(reportProgress(percent + static_cast<int>(done++ * share / tets.size()), stage::kImproveVolume));
        TS_TRY(visit(*tet));
    }
    percent = std::min(percent + share, kLastPercent);
    return Status::Ok;
}

/// Applies `change` to the curved edges in turn, round after round, for as long as the tetrahedron is degenerate.
Status changeCurvedEdges(MBE3& tet, int sweeps, Status (MBE1::*change)()) {
    for (int sweep = 0; sweep < sweeps; ++sweep)
        for (MBE1* edge : tet.getMBE1s()) {
            if (edge->isStraight())
                continue;
            // Asked before each edge, so a sound element is not touched and no more edges leave
            // the geometry than needed.
            if (soundMetric(tet) > degeneracyLimit())
                return Status::Ok;
            TS_TRY((edge->*change)());
            // `soundMetric` reads the stored metric, which must therefore be renewed before the
            // next edge is considered.
            TS_TRY(tet.updateShapeMetric());
        }
    return Status::Ok;
}

/// The minimum is that of the sound metrics above the limit, and the zeros are those below it.
TetStatistics measureAfterRelaxing(const PointerQueue<MBE3>& tets) {
    TetStatistics statistics;
    for (const MBE3* tet : tets) {
        const double metric = soundMetric(*tet);
        statistics.average += metric / tets.size();
        if (metric > degeneracyLimit())
            statistics.minimum = std::min(statistics.minimum, metric);
        // With a limit of 0 no metric is below it, hence the separate test for 0. A metric equal
        // to a positive limit counts neither here nor in the minimum.
        statistics.zeros += metric < degeneracyLimit() || metric == 0.0;
    }
    return statistics;
}

/// The minimum is that of all the sound metrics, and the zeros are those up to the limit.
Status measureAfterStraightening(const PointerQueue<MBE3>& tets, int& percent, TetStatistics& statistics) {
    return visitWithProgress(tets, percent, kMeasuringShare, [&](const MBE3& tet) {
        const double metric = soundMetric(tet);
        statistics.average += metric / tets.size();
        statistics.minimum = std::min(statistics.minimum, metric);
        statistics.zeros += metric <= degeneracyLimit();
        return Status::Ok;
    });
}

} // namespace

double soundMetric(const MBE3& tet) {
    // The determinant is examined only for a positive metric, which spares the costlier test where
    // the answer is already 0.
    return tet.getMetric() > 0.0 && hasPositiveJacobian(tet) ? tet.getMetric() : 0.0;
}

Status repairMidSides(const PointerQueue<MBE3>& tets, int& iteration, const TetStatistics& last, bool& mended) {
    MBE1::setLinearMode(false);
    MBE2::setLinearMode(false);
    // Restored on every way out, including a failure or a cancel.
    const ScopedValue lenient(entityModes.strictShapeCheck, false);
    int percent = std::min(iteration + kFirstPercent, kLastPercent);
    announceProgress(percent, stage::kImproveVolume);

    TS_TRY(visitWithProgress(tets, percent, kRelaxingShare, [](MBE3& tet) {
        return changeCurvedEdges(tet, kMaxRelaxingSweeps, &MBE1::relaxMidPoint);
    }));
    const TetStatistics relaxed = measureAfterRelaxing(tets);
    printQualityLine(QualityLine::Before, iteration, last);
    printQualityLine(QualityLine::AfterRepair, iteration, relaxed);
    mended = relaxed.zeros == 0;
    if (mended)
        return Status::Ok;

    // One sweep will do, since an edge that has become straight is skipped from then on.
    TS_TRY(visitWithProgress(tets, percent, kStraighteningShare,
                             [](MBE3& tet) { return changeCurvedEdges(tet, 1, &MBE1::refreshMidPoint); }));
    TetStatistics straightened;
    TS_TRY(measureAfterStraightening(tets, percent, straightened));
    // The relaxed state is the starting point of this extra iteration, so it is printed again as
    // the line before.
    ++iteration;
    printQualityLine(QualityLine::Before, iteration, relaxed);
    printQualityLine(QualityLine::AfterRepair, iteration, straightened);
    mended = straightened.zeros == 0;
    return Status::Ok;
}

} // namespace tessara::mesher
