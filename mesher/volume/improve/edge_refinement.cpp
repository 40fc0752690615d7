#include "mesher/volume/improve/edge_refinement.h"

#include "mesher/attributes/run_state.h"
#include "mesher/entities/edge_split.h"
#include "mesher/entities/mid_point.h"
#include "mesher/entities/shape_measures.h"
#include "mesher/foundation/allocation_failure.h"
#include "mesher/foundation/scoped_value.h"
#include "mesher/volume/improve/tet_measure.h"

#include <cmath>

namespace tessara::mesher {

namespace {

/// A split that cannot be tried is refused, as one that would make a worse element.
constexpr AllocationMessages kTrialAllocation =
    AllocationMessages::of({}).with(Allocated::MBPoint, {"MBE2", 0, " Cannot allocate memory for MBPoint"});

/// What the straight corners of the halves of a split keep, at least, of the worst around the edge.
constexpr double kCornerFloor = 0.5;

/// The node that a split would make and the mid-side points of its edges, placed as the split would place them: on
/// the curve or surface, not at the chord's midpoint. Judged anywhere else, a split on a curved boundary would be
/// measured on tetrahedra that it does not make.
class SplitTrial {
public:
    Status place(MBE1& edge) {
        TS_TRY(edge.newMidMBPoint(point_));
        point_->setMovable(true);
        if (placesSplitOnGeometry(edge) && !MBE1::getLinearMode())
            TS_TRY(placeSplitPoint(edge, *point_));
        if (hasCurvedHalves(edge) && !MBE1::getLinearMode())
            for (const MBE0* end : edge.getMBE0s())
                TS_TRY(addCurvedEdge(*end, edge.getTopoid()));
        for (const MBE2* face : edge.getMBE2List())
            if (topoidDimension(face->getTopoid()) == kFaceDimension && !hasPlanarPieces(*face, edge) &&
                !MBE1::getLinearMode())
                TS_TRY(addCurvedEdge(*face->getOppositeMBE0(edge), face->getTopoid()));
        return Status::Ok;
    }

    /// The tetrahedron with the new node in the place of its corner `end`.
    Tet10 half(const MBE3& tet, const MBE0& end) const {
        Tet10 nodes = tet.getNodePositions();
        // The split edge's ends are corners of every tetrahedron around it.
        const int replaced = *tet.findMBE0(end); // NOLINT(bugprone-unchecked-optional-access)
        nodes[replaced] = point_->position();
        for (int i = 0; i < 6; ++i)
            if (const auto [a, b] = MBE3::kEdgeNodes[i]; a == replaced || b == replaced)
                nodes[4 + i] = midPointToward(*tet.getMBE0(a == replaced ? b : a));
        return nodes;
    }

private:
    struct CurvedEdge {
        const MBE0* end;
        Point3 mid;
    };

    Status addCurvedEdge(const MBE0& end, Topoid topoid) {
        if (topoidDimension(topoid) == kVolumeDimension)
            return Status::Ok;
        MBPoint mid;
        TS_TRY(makeMidMBPointOnGeometry(topoid, end.getPoint(), *point_, mid));
        curved_.push_back({&end, mid.position()});
        return Status::Ok;
    }

    Point3 midPointToward(const MBE0& end) const {
        const CurvedEdge* found = std::ranges::find(curved_, &end, &CurvedEdge::end);
        return found != curved_.end() ? found->mid : point_->position().midpoint(end.getPosition());
    }

    std::unique_ptr<MBPoint> point_;
    SmallVector<CurvedEdge, 4> curved_;
};

double cornerQuality(const Tet10& nodes) {
    double quality = 0.0;
    static_cast<void>(tetQualityLinear(nodes[0], nodes[1], nodes[2], nodes[3], quality));
    return quality;
}

/// The worst quality of the straight tetrahedra on the corners of those around the edge.
double worstCornerQualityAround(const MBE1& edge) {
    double worst = HUGE_VAL;
    for (const MBE3* tet : edge.getMBE3List())
        worst = std::min(worst, cornerQuality(tet->getNodePositions()));
    return worst;
}

struct SplitOutcome {
    double least = HUGE_VAL;       ///< shape measure of the halves
    double worstCorner = HUGE_VAL; ///< quality of their straight corners
};

/// Nothing when a half would not measure more than `limit`, or cannot be worked out.
std::optional<SplitOutcome> measureSplit(MBE1& edge, double limit) {
    SplitTrial trial;
    if (reportingAllocation(kTrialAllocation, [&] { return trial.place(edge); }) != Status::Ok) {
        reportError();
        return std::nullopt;
    }
    SplitOutcome outcome;
    for (const MBE3* tet : edge.getMBE3List())
        for (const MBE0* end : edge.getMBE0s()) {
            const Tet10 half = trial.half(*tet, *end);
            outcome.least = std::min(outcome.least, tetShapeMeasure(half));
            if (!(outcome.least > limit))
                return std::nullopt;
            outcome.worstCorner = std::min(outcome.worstCorner, cornerQuality(half));
        }
    return outcome;
}

/// Null when no split leaves only better tetrahedra. The first of equals wins. A split whose worst half is no more
/// than flat, which a measure above 0 by rounding alone would be, makes nothing better. The curved map of a thin
/// element keeps within the limits only by its mid-side points, so a split may not buy a better map with straight
/// corners much worse than those around the edge.
MBE1* bestEdgeToSplit(const MBE3& tet) {
    double best = std::max(tet.getMetric(), kFlatMeasure);
    MBE1* chosen = nullptr;
    for (MBE1* edge : tet.getMBE1s())
        if (const auto outcome = measureSplit(*edge, best);
            outcome && outcome->worstCorner >= kCornerFloor * worstCornerQualityAround(*edge)) {
            best = outcome->least;
            chosen = edge;
        }
    return chosen;
}

} // namespace

std::optional<double> testEdgeSplit(MBE1& edge, double limit) {
    const auto outcome = measureSplit(edge, limit);
    return outcome ? std::optional(outcome->least) : std::nullopt;
}

Status splitVolumeEdge(MBE1& edge, const LinkSets& links) {
    // A straight edge among straight faces is split untested, and a half of a tetrahedron whose far edge is curved
    // may then measure 0. Refusing it would throw the whole refinement away for one element that the post-processing
    // can still repair; the check of every element before the mesh goes out refuses it if that fails.
    const ScopedValue lenient(entityModes.strictShapeCheck, false);
    SplitHalves halves;
    return edge.split({.linkTopoid = edge.getTopoid(), .linkAllFaces = true, .updateFaceLists = true}, links, halves);
}

Status refineWorstElements(const PointerQueue<MBE3>& tets, const LinkSets& links) {
    for (const std::int32_t id : idsWorstFirst(tets)) {
        const MBE3* tet = MBE3::findById(id);
        if (!tet)
            continue;
        TS_TRY(checkCancel());
        if (MBE1* edge = bestEdgeToSplit(*tet))
            TS_TRY(splitVolumeEdge(*edge, links));
    }
    return Status::Ok;
}

} // namespace tessara::mesher
