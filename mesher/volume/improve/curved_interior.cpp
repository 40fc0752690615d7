// A curved boundary edge bends the element that it belongs to; where the element is thin across the edge, its
// Jacobian varies too much unless the inside bends with it. So the mid-side points of interior edges, which nothing
// ties to the geometry, are moved to where the worst element around them is best, by a compass search in the three
// axes with a step that halves whenever no direction gains. An interior node is moved the same way, its edges
// keeping their bends, when the mid-side points alone do not do it.

#include "mesher/volume/improve/curved_interior.h"

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/jacobian_bounds.h"
#include "mesher/entities/mbe0.h"
#include "mesher/entities/mbe1.h"
#include "mesher/entities/mbe2.h"
#include "mesher/foundation/scoped_value.h"
#include "mesher/volume/improve/mid_side_repair.h"

#include <algorithm>
#include <vector>

namespace tessara::mesher {

namespace {

constexpr int kRounds = 3;
constexpr int kMaxSearchSteps = 32;
/// The first and the last step, over the mean edge length of the element being mended.
constexpr double kFirstStep = 0.2;
constexpr double kLastStep = 1.0 / 128;
/// How far a mid-side point may leave the middle of its chord, over the chord's length.
constexpr double kMaxBend = 0.35;

constexpr std::array<Vector3, 6> kDirections{{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};

/// A tetrahedron around the moving point, and which of its ten nodes the point is.
struct Neighbour {
    MBE3* tet;
    Tet10 nodes;
    int slot;
};

/// The elements around the point as they would be with the point moved by `move`; a corner takes half of it to the
/// mid-side points of its edges, which so keep their bends.
Tet10 movedNodes(const Neighbour& around, const Vector3& move) {
    Tet10 nodes = around.nodes;
    nodes[static_cast<std::size_t>(around.slot)] += move;
    if (around.slot < 4)
        for (std::size_t edge = 0; edge < MBE3::kEdgeNodes.size(); ++edge)
            if (MBE3::kEdgeNodes[edge][0] == around.slot || MBE3::kEdgeNodes[edge][1] == around.slot)
                nodes[4 + edge] += move * 0.5;
    return nodes;
}

double worstSpread(std::span<const Neighbour> around, const Vector3& move) {
    double worst = HUGE_VAL;
    for (const Neighbour& tet : around)
        worst = std::min(worst, jacobianCoefficientSpread(movedNodes(tet, move)));
    return worst;
}

double worstCornerShape(std::span<const Neighbour> around, const Vector3& move) {
    double worst = HUGE_VAL;
    for (const Neighbour& tet : around) {
        const Tet10 nodes = movedNodes(tet, move);
        double quality = 0.0;
        static_cast<void>(tetQualityLinear(nodes[0], nodes[1], nodes[2], nodes[3], quality));
        worst = std::min(worst, quality);
    }
    return worst;
}

/// The move that the search finds best, from none; `allowed` says which moves may be taken.
template <class Allowed>
Vector3 searchMove(std::span<const Neighbour> around, double firstStep, Allowed allowed) {
    Vector3 best;
    double bestWorst = worstSpread(around, best);
    double step = firstStep;
    for (int taken = 0; taken < kMaxSearchSteps && step >= firstStep * (kLastStep / kFirstStep);) {
        Vector3 chosen = best;
        double chosenWorst = bestWorst;
        for (const Vector3& direction : kDirections) {
            const Vector3 trial = best + direction * step;
            if (!allowed(trial))
                continue;
            const double worst = worstSpread(around, trial);
            if (worst > chosenWorst) {
                chosen = trial;
                chosenWorst = worst;
            }
        }
        if (chosenWorst > bestWorst) {
            best = chosen;
            bestWorst = chosenWorst;
            ++taken;
        } else {
            step *= 0.5;
        }
    }
    return best;
}

std::vector<Neighbour> neighboursOf(const NearList<MBE3>& tets, auto slotIn) {
    std::vector<Neighbour> around;
    for (MBE3* tet : tets)
        around.push_back({tet, tet->getNodePositions(), slotIn(*tet)});
    return around;
}

int countUnsound(std::span<const Neighbour> around) {
    return static_cast<int>(
        std::ranges::count_if(around, [](const Neighbour& n) { return soundMetric(*n.tet) == 0.0; }));
}

/// Whether the tetrahedra around, measured again, are no less sound than before; `before` counts the unsound.
Status remeasure(std::span<const Neighbour> around, int before, bool& kept) {
    for (const Neighbour& tet : around)
        TS_TRY(tet.tet->updateShapeMetric());
    kept = countUnsound(around) <= before;
    return Status::Ok;
}

double meanEdgeLength(const MBE3& tet) {
    double sum = 0.0;
    for (const MBE1* edge : tet.getMBE1s())
        sum += edge->getChordLength();
    return sum / 6.0;
}

/// The edge's mid-side point as it stands, to be put back.
struct MidSide {
    explicit MidSide(const MBE1& edge) : position(edge.getMidPoint()), straight(edge.isFlaggedStraight()) {}
    Point3 position;
    bool straight;
};

Status placeMidSide(MBE1& edge, const Point3& position, bool straight, Topoid volume) {
    if (MBPoint* point = edge.getOwnedMidPoint()) {
        point->forcePosition(position);
        point->invalidateParameters();
    } else {
        edge.adoptMidPoint(std::make_unique<MBPoint>(position, volume));
    }
    edge.setStraight(straight);
    return edge.updateGeometry();
}

Status bendEdge(MBE1& edge, double firstStep, Topoid volume) {
    const NearList<MBE3> tets = edge.getMBE3List();
    const std::vector<Neighbour> around = neighboursOf(tets, [&](const MBE3& tet) {
        const auto& edges = tet.getMBE1s();
        return 4 + static_cast<int>(std::ranges::find(edges, &edge) - edges.begin());
    });
    const MidSide old(edge);
    const Point3 middle = edge.getChordMidPoint();
    const double reach = kMaxBend * edge.getChordLength();
    const double offsetLimit = getMesherParameter(Parameter::ChordalTolerance);
    const Vector3 move = searchMove(around, firstStep, [&](const Vector3& trial) {
        const double offset = (old.position + trial).distance(middle);
        return offset <= reach && offset <= offsetLimit;
    });
    if (move.squaredLength() == 0.0)
        return Status::Ok;

    const int before = countUnsound(around);
    TS_TRY(placeMidSide(edge, old.position + move, false, volume));
    bool kept = false;
    TS_TRY(remeasure(around, before, kept));
    if (kept)
        return Status::Ok;
    TS_TRY(placeMidSide(edge, old.position, old.straight, volume));
    return remeasure(around, before, kept);
}

Status moveNode(MBE0& node, const Vector3& move) {
    MBPoint& point = node.getPoint();
    point.forcePosition(point.position() + move);
    point.invalidateParameters();
    for (MBE1* edge : node.getMBE1List()) {
        if (MBPoint* mid = edge->getOwnedMidPoint(); mid && !edge->isStraight())
            mid->forcePosition(mid->position() + move * 0.5);
        TS_TRY(edge->updateGeometry());
    }
    return Status::Ok;
}

Status shiftNode(MBE0& node, double firstStep) {
    const NearList<MBE3> tets = node.getMBE3List();
    const std::vector<Neighbour> around = neighboursOf(tets, [&](const MBE3& tet) {
        const auto& corners = tet.getMBE0s();
        return static_cast<int>(std::ranges::find(corners, &node) - corners.begin());
    });
    // The corners are the element's shape, which a bend is not to buy with.
    const double shapeFloor = worstCornerShape(around, {});
    const Vector3 move = searchMove(around, firstStep, [&](const Vector3& trial) {
        const double shape = worstCornerShape(around, trial);
        return shape > 0.0 && shape >= shapeFloor;
    });
    if (move.squaredLength() == 0.0)
        return Status::Ok;

    const int before = countUnsound(around);
    TS_TRY(moveNode(node, move));
    bool kept = false;
    TS_TRY(remeasure(around, before, kept));
    if (kept)
        return Status::Ok;
    TS_TRY(moveNode(node, -move));
    return remeasure(around, before, kept);
}

Status mend(MBE3& tet) {
    const double firstStep = kFirstStep * meanEdgeLength(tet);
    for (int round = 0; round < kRounds && soundMetric(tet) == 0.0; ++round) {
        for (MBE1* edge : tet.getMBE1s())
            if (!edge->isOnModelEdge() && soundMetric(tet) == 0.0)
                TS_TRY(bendEdge(*edge, firstStep, tet.getTopoid()));
        for (MBE0* node : tet.getMBE0s())
            if (!node->getPoint().isOnBoundary() && soundMetric(tet) == 0.0)
                TS_TRY(shiftNode(*node, firstStep));
    }
    return Status::Ok;
}

} // namespace

Status bendInteriorTowardBoundary(const PointerQueue<MBE3>& tets, std::int64_t& unsound) {
    MBE1::setLinearMode(false);
    MBE2::setLinearMode(false);
    const ScopedValue lenient(entityModes.strictShapeCheck, false);
    // Under linear mode every edge counted as straight, so the elements' metrics were taken from their corners
    // alone; now that the bends count, each element is measured again before it is judged.
    for (MBE3* tet : tets)
        TS_TRY(tet->updateShapeMetric());
    for (MBE3* tet : tets)
        if (soundMetric(*tet) == 0.0)
            TS_TRY(mend(*tet));
    unsound = std::ranges::count_if(tets, [](const MBE3* tet) { return soundMetric(*tet) == 0.0; });
    return Status::Ok;
}

} // namespace tessara::mesher
