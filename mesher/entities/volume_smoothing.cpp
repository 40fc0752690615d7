#include "mesher/entities/volume_smoothing.h"

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/id_index.h"
#include "mesher/foundation/output.h"

#include <algorithm>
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
        node->setVisitedMark(true);
    }
    return Status::Ok;
}

bool isWorthAnotherPass(const TetStatistics& before, const TetStatistics& after) {
    const double limit = getMesherParameter(Parameter::SmoothingImprovementLimit);
    if (before.average == 0.0)
        return false;
    if ((after.average - before.average) / before.average >= limit)
        return true;
    if (after.zeros > 0)
        return after.zeros != before.zeros;
    return before.zeros > 0 && (after.minimum - before.minimum) / before.minimum >= limit;
}

/// The format stays set on the stream, for the rest of the quality table.
void printRow(const TetStatistics& before, const TetStatistics& after) {
    if (TSConsole* console = mesherConsole())
        console->print(" %12.6g %12.6g %12.6g %12.6g\n", before.average, before.minimum, after.average, after.minimum);
    std::ostream& out = mesherOutStream() << "    " << std::fixed << std::left << std::setprecision(7);
    for (const double value : {before.average, before.minimum, after.average, after.minimum})
        out << ' ' << std::setw(12) << value;
    out << std::endl;
}

} // namespace

TetStatistics measureTets(const PointerQueue<MBE3>& tets) {
    TetStatistics statistics;
    double sum = 0.0;
    for (const MBE3* tet : tets) {
        if (const double metric = tet->getMetric(); metric > 0.0) {
            sum += metric;
            statistics.minimum = std::min(statistics.minimum, metric);
        } else {
            ++statistics.zeros;
        }
    }
    statistics.average = tets.empty() ? 0.0 : sum / tets.size();
    return statistics;
}

Status smoothVolumeNodes(const PointerQueue<MBE0>& nodes, const PointerQueue<MBE3>& tets) {
    if (tets.empty())
        return Status::Ok;
    const IdIndex ids = buildNodeIdIndex(nodes.toList());
    TetStatistics before = measureTets(tets);
    for (int pass = 0; pass < getMesherIntParameter(IntParameter::MaxSmoothingPasses); ++pass) {
        bool anyMoved = false;
        TS_TRY(smoothEach(ids, anyMoved));
        const TetStatistics after = anyMoved ? measureTets(tets) : before;
        if (outputEnabled())
            printRow(before, after);
        if (!anyMoved || !isWorthAnotherPass(before, after))
            break;
        before = after;
    }
    return Status::Ok;
}

} // namespace tessara::mesher
