#include "mesher/entities/swap_fills.h"

namespace tessara::mesher {

namespace {

/// The worst new tetrahedron may fall to this part of the worst old one, if the mean does not fall.
constexpr double kLeastWorstRatio = 0.6;

} // namespace

Status MBE2::swapTwoToThree(Topoid volume, TetQualityMode qualityMode, const LinkSets& links) {
    if (tetCount() < 2 || isOnModelFace())
        return Status::Ok;
    const std::array<TetCorners, 3> fill = fillThroughFace(*this);
    for (const TetCorners& tet : fill) {
        MBE2* existing = nullptr;
        TS_TRY(findMBE2ByMBE0s(*tet[0], *tet[1], *tet[2], existing));
        if (existing)
            return Status::Ok;
    }

    QualitySummary quality;
    if (summarizeQuality(fill, qualityMode, quality) != Status::Ok)
        return fail("MBE1", 1, " Should not have gotten here ");
    if (quality.mayReplace(summarizeMetrics(tets_), kLeastWorstRatio))
        TS_TRY(replaceTets(tets_, fill, volume, links));
    return Status::Ok;
}

} // namespace tessara::mesher
