#include "mesher/entities/volume_smoothing.h"

namespace tessara::mesher {

TetStatistics measureTets(const PointerQueue<MBE3>& tets) {
    return QualityStatistics::of(tets, &MBE3::getMetric);
}

Status smoothVolumeNodes(const PointerQueue<MBE0>& nodes, const PointerQueue<MBE3>& tets) {
    if (!tets.empty())
        TS_TRY(smoothInPasses(buildNodeIdIndex(nodes.toList()), [&] { return measureTets(tets); }));
    return Status::Ok;
}

} // namespace tessara::mesher
