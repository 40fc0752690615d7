#include "mesher/entities/volume_smoothing.h"

#include <limits>

namespace tessara::mesher {

TetStatistics measureTets(const PointerQueue<MBE3>& tets) {
    TetStatistics statistics = QualityStatistics::of(tets, &MBE3::getMetric);
    // Finite even when every metric is 0, so that gains measured from it are numbers.
    statistics.minimum = std::min(statistics.minimum, std::numeric_limits<double>::max());
    return statistics;
}

Status smoothVolumeNodes(const PointerQueue<MBE0>& nodes, const PointerQueue<MBE3>& tets) {
    if (!tets.empty())
        TS_TRY(smoothInPasses(buildNodeIdIndex(nodes.toList()), [&] { return measureTets(tets); }));
    return Status::Ok;
}

} // namespace tessara::mesher
