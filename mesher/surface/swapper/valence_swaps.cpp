// Edge swaps that even out the number of triangles at the nodes.

#include "mesher/surface/swapper/face_swapper.h"

#include <algorithm>
#include <cstdlib>

namespace tessara::mesher {

namespace {

// How much the ratio of the larger to the smaller area of the pair must grow by a swap.
constexpr double kMinAreaRatioGrowth = -0.001;
constexpr double kMinAreaRatioGrowthWhenNeutral = 0.1;
/// The old edge over the new one, for a swap that does little for the valences.
constexpr double kMinLengthRatioWhenNeutral = 0.75;

enum class ValenceGain { Loss, Neutral, Gain };

/// `excess` is the number of triangles beyond the target at the two ends of the edge, which would lose one each, then
/// at the two opposite corners, which would gain one.
ValenceGain valenceGain(const std::array<int, 4>& excess) {
    int sumBefore = 0;
    int sumAfter = 0;
    int worstBefore = 0;
    int worstAfter = 0;
    for (int i = 0; i < 4; ++i) {
        const int before = std::abs(excess[i]);
        const int after = std::abs(excess[i] + (i < 2 ? -1 : 1));
        sumBefore += before;
        sumAfter += after;
        worstBefore = std::max(worstBefore, before);
        worstAfter = std::max(worstAfter, after);
    }
    if (sumAfter != sumBefore)
        return sumAfter < sumBefore ? ValenceGain::Gain : ValenceGain::Loss;
    if (worstAfter + 1 < worstBefore)
        return ValenceGain::Gain;
    return worstAfter <= worstBefore ? ValenceGain::Neutral : ValenceGain::Loss;
}

double areaRatio(const Vector3& firstArea, const Vector3& secondArea) {
    const double first = firstArea.length();
    const double second = secondArea.length();
    return std::max(first, second) / std::min(first, second);
}

} // namespace

Status FaceSwapper::valenceSwaps() {
    prepareFlags();
    TriangleCounts counts(nodes_.size());
    for (const MBE2* triangle : *triangles_)
        for (const MBE0* node : triangle->getMBE0s())
            ++counts[node];

    for (const std::int32_t id : edgeIds_)
        if (MBE1* edge = MBE1::findById(id); edge && !edge->isSwapperDone() && mayGo(*edge) && edge->faceCount() == 2)
            TS_TRY(swapForValence(*edge, counts));
    refresh();
    return Status::Ok;
}

Status FaceSwapper::swapForValence(MBE1& edge, TriangleCounts& counts) {
    // The first triangle runs along the edge, from a to b, and so lies on its left.
    TrianglePair triangles{edge.getMBE2List()[0], edge.getMBE2List()[1]};
    const auto use = triangles[0]->findMBE1(edge);
    if (!use)
        return fail(); // a triangle listed on the edge that does not have it: the mesh is broken
    if (!use->sense)
        std::swap(triangles[0], triangles[1]);
    if (!liesOnFace(triangles[0]) || !liesOnFace(triangles[1]))
        return Status::Ok;
    MBE0* const a = edge.getMBE0(0);
    MBE0* const b = edge.getMBE0(1);
    MBE0* const left = triangles[0]->getOppositeMBE0(edge);
    MBE0* const right = triangles[1]->getOppositeMBE0(edge);

    const auto excess = [&](const MBE0* node) { return counts[node] - node->getTargetValence(); };
    const ValenceGain gain = valenceGain({excess(a), excess(b), excess(left), excess(right)});
    if (gain == ValenceGain::Loss)
        return Status::Ok;

    const CornersPair pair{{{a, right, left}, {left, right, b}}};
    for (const Corners& corners : pair) {
        Vector3 normal;
        TS_TRY(normalAt(*corners[0], normal));
        if (!(areaVector(corners).dot(normal) > 0.0))
            return Status::Ok;
    }

    const double ratioGrowth = areaRatio(areaVector(pair[0]), areaVector(pair[1])) -
                               areaRatio(areaVector({a, right, b}), areaVector({a, b, left}));
    if (ratioGrowth < kMinAreaRatioGrowth)
        return Status::Ok;
    const double lengthRatio = edge.getChordLength() / left->getPosition().distance(right->getPosition());
    if (gain == ValenceGain::Neutral &&
        (ratioGrowth < kMinAreaRatioGrowthWhenNeutral || lengthRatio < kMinLengthRatioWhenNeutral))
        return Status::Ok;

    bool accept = false;
    TS_TRY(swapImproves(pair, triangles, accept));
    if (accept) {
        TS_TRY(replacePair(triangles, pair));
        --counts[a];
        --counts[b];
        ++counts[left];
        ++counts[right];
    }
    return Status::Ok;
}

} // namespace tessara::mesher
