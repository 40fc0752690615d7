#include "mesher/entities/replacement.h"

namespace tessara::mesher {

namespace {

/// The worst new tetrahedron may fall to this part of the worst old one, if the mean does not fall.
constexpr double kLeastWorstRatio = 0.6;

} // namespace

Status MBE2::swapTwoToThree(Topoid volume, TetQualityMode qualityMode, const LinkSets& links) {
    if (tetCount() < 2 || isOnModelFace())
        return Status::Ok;
    const auto [above, below] = getApexMBE0s();
    std::array<TetCorners, 3> fill;
    for (int i = 0; i < 3; ++i) {
        MBE2* existing = nullptr;
        TS_TRY(findMBE2ByMBE0s(*nodes_[i], *below, *above, existing));
        if (existing)
            return Status::Ok;
        fill[i] = {nodes_[i], below, above, nodes_[(i + 1) % 3]};
    }

    QualitySummary quality;
    if (summarizeQuality(fill, qualityMode, quality) != Status::Ok)
        return fail("MBE1", 1, " Should not have gotten here ");
    if (quality.mayReplace(summarizeMetrics(tets_), kLeastWorstRatio))
        TS_TRY(replaceTets(tets_, fill, volume, links));
    return Status::Ok;
}

} // namespace tessara::mesher
