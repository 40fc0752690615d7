/*
 * Smooths nodes in passes and measures the triangles after each pass that moved something, to
 * decide whether another is worthwhile. `smoothOnce` moves the nodes, `measure` sums up the
 * triangles, and `isWorthAnotherPass` compares the figures with those of the pass before. Visited
 * marks on the nodes carry over from pass to pass and keep finished nodes from being tried again.
 */
#include "mesher/surface/faces/smooth_nodes.h"

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/output.h"

#include <algorithm>
#include <iomanip>

namespace tessara::mesher {

namespace {

struct QualityStatistics {
    double average = 0.0;
    double minimum = HUGE_VAL; ///< of the valid triangles
    int invalidCount = 0;      ///< triangles of quality 0
};

// Triangles of quality 0 lower the average but stay out of the minimum: 0, 0.4 and 0.8 give an
// average of 0.4, a minimum of 0.4 and one invalid. The list must not be empty, because the sum is
// divided by its size.
QualityStatistics measure(const PointerList<MBE2>& triangles) {
    QualityStatistics statistics;
    for (const MBE2* triangle : triangles) {
        const double quality = triangle->getQuality();
        statistics.average += quality;
        if (quality == 0.0)
            ++statistics.invalidCount;
        else
            statistics.minimum = std::min(statistics.minimum, quality);
    }
    statistics.average /= triangles.size();
    return statistics;
}

bool isWorthAnotherPass(const QualityStatistics& before, const QualityStatistics& after) {
    const double limit = getMesherParameter(Parameter::SmoothingImprovementLimit);
    // An average of 0 would be the divisor of the gain below.
    if (before.average == 0.0)
        return false;
    // The gain is relative: with a limit of 0.005, a rise from 0.600 to 0.604 is about 0.0067 and
    // earns another pass.
    if ((after.average - before.average) / before.average >= limit)
        return true;
    if (after.invalidCount == 0 && (after.minimum - before.minimum) / before.minimum < limit)
        return false;
    return after.invalidCount != before.invalidCount;
}

void printRow(const QualityStatistics& before, const QualityStatistics& after) {
    if (TSConsole* console = mesherConsole())
        console->print(" %12.6g %12.6g %12.6g %12.6g\n", before.average, before.minimum, after.average, after.minimum);

    // A stream of its own on the log's buffer, so that the log keeps its number format.
    std::ostream row(mesherOutStream().rdbuf());
    // The copied format would overwrite the settings of the next line if it came after them.
    row.copyfmt(mesherOutStream());
    row << "    " << std::fixed << std::setprecision(7) << std::left;
    for (const double value : {before.average, before.minimum, after.average, after.minimum})
        row << ' ' << std::setw(12) << value;
    row << std::endl;
}

Status smoothOnce(const PointerList<MBE0>& nodes, bool& anyMoved) {
    const double minSquaredMove = getMesherParameter(Parameter::MinSquaredSmoothingMove);
    for (MBE0* node : nodes) {
        TS_TRY(checkCancel());
        if (node->isVisited())
            continue;
        bool moved = false;
        if (node->getPoint().isMovable())
            TS_TRY(node->smooth(moved, minSquaredMove));
        anyMoved = anyMoved || moved;
        // Immovable nodes are marked too, so later passes skip them early.
        node->setVisitedMark(true);
    }
    return Status::Ok;
}

} // namespace

Status smoothNodes(const PointerList<MBE0>& nodes, const PointerList<MBE2>& triangles) {
    if (triangles.empty())
        return Status::Ok;
    QualityStatistics before = measure(triangles);
    for (int pass = 0; pass < getMesherIntParameter(IntParameter::MaxSmoothingPasses); ++pass) {
        bool moved = false;
        TS_TRY(smoothOnce(nodes, moved));
        // When nothing moved, the old figures still hold and measuring is saved.
        const QualityStatistics after = moved ? measure(triangles) : before;
        if (outputEnabled())
            printRow(before, after);
        if (!moved || !isWorthAnotherPass(before, after))
            break;
        before = after;
    }
    return Status::Ok;
}

} // namespace tessara::mesher
