#include "mesher/surface/boundary/defeature_edges.h"

#include "mesher/attributes/debug_stream.h"
#include "mesher/attributes/run_state.h"
#include "mesher/surface/boundary/boundary_edges.h"
#include "mesher/surface/boundary/merge_roles.h"
#include "mesher/surface/boundary/node_edge_merge.h"

#include <algorithm>
#include <vector>

namespace tessara::mesher {

namespace {

/// Passes count from 0.
constexpr int kLastPass = 10;
constexpr int kPercentPerPass = 100 / kLastPass;
// The half width of the box in which the edges near a node are sought is the larger of these.
constexpr double kSearchInMeanLengths = 0.1;
constexpr double kSearchInTolerances = 10.0;

using Ids = std::vector<std::int32_t>;

void clearNodeMarks() {
    for (MBE0* node : MBE0::getRegistry())
        node->setProcessedMark(false);
}

/// The unmarked nodes, those of vertices first.
Ids nodeOrder() {
    Ids order;
    for (const bool vertices : {true, false})
        for (const MBE0* node : MBE0::getRegistry())
            if (!node->isProcessed() && node->getPoint().isOnVertex() == vertices)
                order.push_back(node->getId());
    return order;
}

/// A node at which there is nothing to do carries the processed mark, so later passes look only at what has changed.
class EdgeDefeaturer {
public:
    EdgeDefeaturer(double tolerance, double meanLength)
        : tolerance_(tolerance), meanLength_(meanLength),
          searchHalfWidth_(std::max(kSearchInMeanLengths * meanLength, kSearchInTolerances * tolerance)) {}

    Status run(const Box& box) {
        TS_TRY(bins_.init(box, meanLength_));
        // A slot thinner than the tolerance closes first and whole, floor onto ceiling, before the nodes at its
        // edges can close onto the walls beside it: closing one side alone would twist the slot's narrow faces.
        for (const bool slotsOnly : {true, false}) {
            slotsOnly_ = slotsOnly;
            TS_TRY(runPasses());
        }
        clearNodeMarks();
        return collapseShortBoundaryEdges(tolerance_);
    }

private:
    Status runPasses() {
        clearNodeMarks();
        for (int pass = 0; pass <= kLastPass; ++pass) {
            MBE0::setModifiedFlag(false);
            MBE1::setModifiedFlag(false);
            TS_TRY(runPass(pass));
            if (!MBE0::wasModified() && !MBE1::wasModified())
                break;
            TS_TRY(collapseShortBoundaryEdges(tolerance_));
        }
        return Status::Ok;
    }

    Status runPass(int pass) {
        TS_TRY(reportProgress(pass * kPercentPerPass, stage::kRefineEdges));
        const Ids order = nodeOrder();
        for (std::size_t i = 0; i < order.size(); ++i) {
            MBE0* node = MBE0::findById(order[i]);
            if (!node)
                continue;
            const int percent = pass * kPercentPerPass + static_cast<int>(kPercentPerPass * i / order.size());
            TS_TRY(reportProgress(std::min(percent, 100), stage::kRefineEdges));
            TS_TRY(visit(*node));
        }
        return Status::Ok;
    }

    Status visit(MBE0& node) {
        if (isDebugOn())
            debugStream() << " Process mbe0 " << node.getId() << std::endl;
        const std::int32_t id = node.getId();
        Box search = Box::fromPoint(node.getPosition());
        search.inflate(searchHalfWidth_);

        MergeOutcome outcome = MergeOutcome::Untouched;
        bool touched = false;
        do {
            TS_TRY(tryNearEdges(node, search, outcome));
            touched = touched || outcome != MergeOutcome::Untouched;
        } while (outcome == MergeOutcome::Merged);

        if (MBE0* survivor = MBE0::findById(id)) {
            survivor->setProcessedMark(!touched);
            if (touched)
                for (MBE0* neighbour : survivor->getNeighbourMBE0s())
                    neighbour->setProcessedMark(false);
        }
        return Status::Ok;
    }

    /// Stops at the first merge, which changes the neighbourhood.
    Status tryNearEdges(MBE0& node, const Box& search, MergeOutcome& outcome) {
        outcome = MergeOutcome::Untouched;
        TS_TRY(bins_.edgesOverlapping(search, near_));
        near_.removeIf([&](const MBE1* edge) { return edge->hasEnd(node); });
        if (near_.empty())
            return Status::Ok;

        VisitedNode visited{node, {}, node.getEdgeLengthRange().maxLength, slotsOnly_};
        TS_TRY(node.collectTopoids(visited.topoids));
        if (visited.longestEdge == 0.0)
            return fail();
        if (slotsOnly_)
            TS_TRY(keepEdgesAcrossSlots(visited));
        // Short of a merge, a trial deletes no edge but its own.
        for (MBE1* edge : near_) {
            TS_TRY(checkCancel());
            MergeOutcome trial = MergeOutcome::Untouched;
            TS_TRY(mergeNodeWithEdge(visited, *edge, tolerance_, bins_.links(), trial));
            outcome = std::max(outcome, trial);
            if (outcome >= MergeOutcome::Merged)
                break;
        }
        return Status::Ok;
    }

    Status keepEdgesAcrossSlots(const VisitedNode& visited) {
        PointerList<MBE1> across;
        for (MBE1* edge : near_) {
            bool slot = false;
            TS_TRY(liesAcrossSlot(visited, *edge, tolerance_, slot));
            if (slot)
                across.append(edge);
        }
        near_ = std::move(across);
        return Status::Ok;
    }

    const double tolerance_;
    const double meanLength_;
    bool slotsOnly_ = false;
    const double searchHalfWidth_;
    BoundaryEdgeBins bins_;
    PointerList<MBE1> near_;
};

} // namespace

Status defeatureEdges(double tolerance, const Box& box, double meanLength) {
    TS_TRY(EdgeDefeaturer(tolerance, meanLength).run(box));
    return reportProgress(100, stage::kRefineEdges);
}

} // namespace tessara::mesher
