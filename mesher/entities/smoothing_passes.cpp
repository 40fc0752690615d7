/*
 * Smooths nodes pass after pass and measures the elements after each pass that moved something. It
 * stops when nothing moves, the gain is too small or the pass limit is reached. The visited marks
 * on the nodes carry state from pass to pass; they are not cleared on entry, so nodes marked
 * beforehand are passed over.
 */
#include "mesher/entities/smoothing_passes.h"

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/output.h"

#include <iomanip>

namespace tessara::mesher {

namespace {

/// A move clears the visited marks around it, so a later pass sees only the neighbourhoods that have changed.
Status smoothEach(const IdIndex& ids, bool& anyMoved) {
    const double minSquaredMove = getMesherParameter(Parameter::MinSquaredSmoothingMove);
    for (const std::uint32_t id : ids) {
        MBE0* node = MBE0::findById(static_cast<std::int32_t>(id));
        if (!node)
            continue;
        TS_TRY(checkCancel());
        if (node->isVisited())
            continue;
        bool moved = false;
        if (node->getPoint().isMovable())
            TS_TRY(node->smooth(moved, minSquaredMove));
        anyMoved = anyMoved || moved;
        // Nodes that may not move are marked as well, so later passes skip them until a move
        // nearby clears the mark.
        node->setVisitedMark(true);
    }
    return Status::Ok;
}

bool isWorthAnotherPass(const QualityStatistics& before, const QualityStatistics& after) {
    const double limit = getMesherParameter(Parameter::SmoothingImprovementLimit);
    // No element had a positive measure, so there is no average to divide by, and `minimum` is
    // still HUGE_VAL.
    if (before.average == 0.0)
        return false;
    if ((after.average - before.average) / before.average >= limit)
        return true;
    // A change either way counts: going from 5 invalid elements to 4, or to 6, earns another pass.
    if (after.zeros > 0)
        return after.zeros != before.zeros;
    return before.zeros > 0 && (after.minimum - before.minimum) / before.minimum >= limit;
}

/// The format stays set on the stream, for the rest of the quality table.
void printRow(const QualityStatistics& before, const QualityStatistics& after) {
    if (TSConsole* console = mesherConsole())
        console->print(" %12.6g %12.6g %12.6g %12.6g\n", before.average, before.minimum, after.average, after.minimum);
    std::ostream& out = mesherOutStream() << "    " << std::fixed << std::left << std::setprecision(7);
    for (const double value : {before.average, before.minimum, after.average, after.minimum})
        out << ' ' << std::setw(12) << value;
    out << std::endl;
}

} // namespace

Status smoothInPasses(const IdIndex& nodeIds, const std::function<QualityStatistics()>& measure) {
    QualityStatistics before = measure();
    for (int pass = 0; pass < getMesherIntParameter(IntParameter::MaxSmoothingPasses); ++pass) {
        bool anyMoved = false;
        TS_TRY(smoothEach(nodeIds, anyMoved));
        // Without a move the shapes are as they were, so the last figures serve again and the row
        // shows no gain.
        const QualityStatistics after = anyMoved ? measure() : before;
        if (outputEnabled())
            printRow(before, after);
        if (!anyMoved || !isWorthAnotherPass(before, after))
            break;
        before = after;
    }
    return Status::Ok;
}

} // namespace tessara::mesher
