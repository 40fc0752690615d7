#include "mesher/volume/improve/tet_measure.h"

#include "mesher/foundation/metric_sort.h"
#include "mesher/foundation/numeric.h"

namespace tessara::mesher {

double tetShapeMeasure(const TetCorners& corners) {
    Tet10 nodes;
    std::ranges::transform(corners, nodes.begin(), &MBE0::getPosition);
    bool curved = false;
    for (int i = 0; i < 6; ++i) {
        const auto [a, b] = MBE3::kEdgeNodes[i];
        const MBE1* edge = corners[a]->findMBE1To(*corners[b]);
        nodes[4 + i] = edge ? edge->getMidPoint() : nodes[a].midpoint(nodes[b]);
        curved = curved || (edge && !edge->isStraight());
    }
    if (curved)
        return tetShapeMeasure(nodes);
    double measure = 0.0;
    return tetQualityLinear(nodes[0], nodes[1], nodes[2], nodes[3], measure) == Status::Ok ? measure : 0.0;
}

double tetShapeMeasure(const Tet10& nodes) {
    double squaredEdgeSum = 0.0;
    for (int i = 0; i < 6; ++i) {
        const auto [a, b] = MBE3::kEdgeNodes[i];
        squaredEdgeSum += square(nodes[a].distance(nodes[4 + i]) + nodes[b].distance(nodes[4 + i]));
    }
    return std::max(quadTetQuality(nodes, squaredEdgeSum), 0.0);
}

std::vector<std::int32_t> idsWorstFirst(const PointerQueue<MBE3>& tets) {
    PointerList<MBE3> list = tets.toList();
    // A negative measure tells how far an element has folded or swollen through its mid-side points, not that it is
    // worse than one that measures 0: it counts as 0, and the order is the one that an element of measure 0 gives.
    sortPointerListOnMetric(list, [](const MBE3* tet) { return std::max(tet->getMetric(), 0.0); });
    std::vector<std::int32_t> ids(static_cast<std::size_t>(list.size()));
    std::ranges::transform(list, ids.begin(), &MBE3::getId);
    return ids;
}

} // namespace tessara::mesher
