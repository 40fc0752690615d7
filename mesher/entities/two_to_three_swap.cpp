#include "mesher/entities/keep_alive.h"
#include "mesher/entities/mbe3.h"
#include "mesher/entities/tet_quality.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

/// The worst new tetrahedron may fall to this part of the worst old one, if the mean does not fall.
constexpr double kLeastWorstRatio = 0.6;
/// Stands for an old metric that is not positive.
constexpr double kLeastMetric = 1e-10;

using Replacement = std::array<std::array<MBE0*, 4>, 3>;

Replacement tetsAroundApexes(const MBE2& face) {
    const auto [above, below] = face.getApexMBE0s();
    Replacement tets;
    for (int i = 0; i < 3; ++i)
        tets[i] = {face.getMBE0(i), below, above, face.getMBE0((i + 1) % 3)};
    return tets;
}

Status isImprovement(const MBE2& face, const Replacement& tets, TetQualityMode mode, bool& better) {
    better = false;
    std::array<double, 3> quality{};
    for (int i = 0; i < 3; ++i) {
        MBE2* existing = nullptr;
        TS_TRY(findMBE2ByMBE0s(*tets[i][0], *tets[i][1], *tets[i][2], existing));
        if (existing)
            return Status::Ok;
        if (tetQuality(mode, TetCandidate(tets[i]), quality[i]) != Status::Ok)
            return fail("MBE1", 1, " Should not have gotten here ");
    }
    const double old0 = face.getMBE3s()[0]->getMetric();
    const double old1 = face.getMBE3s()[1]->getMetric();
    const double oldWorst = std::min(old0, old1) > 0.0 ? std::min(old0, old1) : kLeastMetric;
    better = (quality[0] + quality[1] + quality[2]) / 3.0 >= (old0 + old1) / 2.0 &&
             std::ranges::min(quality) / oldWorst >= kLeastWorstRatio;
    return Status::Ok;
}

} // namespace

Status MBE2::swapTwoToThree(Topoid volume, TetQualityMode qualityMode, const LinkSets& links) {
    if (tetCount() < 2 || isOnModelFace())
        return Status::Ok;
    const Replacement replacement = tetsAroundApexes(*this);
    bool better = false;
    TS_TRY(isImprovement(*this, replacement, qualityMode, better));
    if (!better)
        return Status::Ok;

    const std::array<MBE3*, 2> oldTets = tets_;
    KeepAlive<MBE2> hull;
    for (const MBE3* tet : oldTets)
        for (MBE2* face : tet->getMBE2s())
            if (face != this)
                hull.add(*face);
    for (MBE3* tet : oldTets)
        TS_TRY(tet->release());
    for (const auto& corners : replacement)
        if (!MBE3::init(volume, corners, links))
            return fail();
    return Status::Ok;
}

} // namespace tessara::mesher
