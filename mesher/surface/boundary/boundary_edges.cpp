/*
 * Works on the whole registry of mesh edges at once: measures it, collapses its short members and
 * indexes it in spatial bins. The index fills through a link attached to every edge, so init comes
 * before the first query.
 */
#include "mesher/surface/boundary/boundary_edges.h"

#include "mesher/entities/attach_links.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

constexpr double kBinSizeInMeanLengths = 3.0;

} // namespace

BoundaryMeasures measureBoundaryEdges() {
    BoundaryMeasures measures;
    for (const MBE1* edge : MBE1::getRegistry()) {
        measures.box.unite(edge->getBox());
        measures.minLength = std::min(measures.minLength, edge->getLength());
        measures.lengthSum += edge->getLength();
        ++measures.count;
    }
    return measures;
}

Status collapseShortBoundaryEdges(double tolerance) {
    for (MBE1* edge : MBE1::getRegistry()) {
        bool collapsed = false;
        if (edge->getLength() < tolerance)
            TS_TRY(edge->collapseShortEdge(collapsed, tolerance));
    }
    return Status::Ok;
}

// The links refer to bins_, so they come off here, while that member still exists.
BoundaryEdgeBins::~BoundaryEdgeBins() {
    for (MBE1* edge : MBE1::getRegistry())
        edge->clearLinks();
}

Status BoundaryEdgeBins::init(const Box& box, double meanLength) {
    bins_.liftBinCap(MBE1::getCount());
    bins_.setBoxFactor(0.0);
    // A mean length of 2 asks for bins of size 6.
    TS_TRY(bins_.init(box, GenBinsXYZ::kThreeDimensions, kBinSizeInMeanLengths * meanLength));
    TS_TRY(attachLinksAndNotify(MBE1::getRegistry(), {&link_}));
    return Status::Ok;
}

Status BoundaryEdgeBins::edgesOverlapping(const Box& box, PointerList<MBE1>& edges) const {
    return bins_.itemsInBoxF(box, edges, [&](const MBE1* edge) { return edge->getBox().overlaps(box); });
}

// Only `b` is searched by bisection and so has to ascend; an empty set on either side gives false.
bool shareTopoid(const TopoidSet& a, const TopoidSet& b) {
    return std::ranges::any_of(a, [&](Topoid topoid) { return std::ranges::binary_search(b, topoid); });
}

} // namespace tessara::mesher
