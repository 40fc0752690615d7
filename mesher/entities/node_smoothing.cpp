// Moving a node to where the elements around it are better.

#include "mesher/attributes/options.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/gather.h"
#include "mesher/entities/mid_point.h"
#include "mesher/foundation/numeric.h"
#include "mesher/foundation/scoped_value.h"
#include "mesher/geometry/surface.h"

#include <algorithm>
#include <cmath>

namespace tessara::mesher {

namespace {

/// The longest move, over the mean length of the node's edges.
constexpr double kMaxStep = 0.05;
constexpr double kEquilateralHeight = 0.866;
// What an invalid element counts for when the pulls are weighted.
constexpr double kInvalidFaceQuality = 0.01;
constexpr double kInvalidTetMetric = 0.00001;
/// After this many rounds of improvement a move has to double the worst quality.
constexpr double kRoundsToDouble = 50.0;

/// The elements around a node. In surface mode the tetrahedra are left out.
struct Star {
    explicit Star(const MBE0& node) : faces(node.getMBE2List()) {
        if (!isSurface)
            tets = gatherMBE3sOfMBE2List(faces);
    }

    bool isSurface = getMesherOption(Option::SurfaceMode);
    NearList<MBE2> faces;
    NearList<MBE3> tets;
};

double worstQuality(const NearList<MBE2>& faces) {
    double worst = HUGE_VAL;
    for (const MBE2* face : faces)
        worst = std::min(worst, face->getQuality());
    return worst;
}

/// A negative metric counts as 0. The worst metric sets the bar that the others must clear, and a negative bar would
/// let a move that folds a sound tetrahedron pass as long as an inverted one stays about.
double worstMetric(const NearList<MBE3>& tets) {
    double worst = HUGE_VAL;
    for (const MBE3* tet : tets)
        worst = std::min(worst, tet->getMetric());
    return std::max(worst, 0.0);
}

double positiveOr(double value, double substitute) {
    return value > 0.0 ? value : substitute;
}

/// Zero for a triangle that has none.
Vector3 normalOrZero(const MBE2& face, int side) {
    Vector3 normal;
    return face.getNormal(side, normal) == Status::Ok ? normal : Vector3::zero();
}

// Where the node would go. Each element pulls it toward the place that would make that element regular, and the worse
// the element, the harder it pulls.

Vector3 pullOfFaces(const MBE0& node, const NearList<MBE2>& faces) {
    const double worst = positiveOr(worstQuality(faces), kInvalidFaceQuality);
    Vector3 pull;
    for (const MBE2* face : faces) {
        const int opposite = (*face->findMBE0(node) + 1) % 3;
        const MBE1& base = *face->getMBE1(opposite);
        const auto [from, to] = base.getOrderedMBE0s(face->getEdgeSense(opposite));
        const Vector3 inward = normalOrZero(*face, 0).cross((to->getPosition() - from->getPosition()).normalized());
        const Point3 apex = base.getMidPoint() + inward * (kEquilateralHeight * base.getLength());
        pull += (apex - node.getPosition()) * (worst / positiveOr(face->getQuality(), kInvalidFaceQuality));
    }
    return pull / static_cast<double>(faces.size());
}

Vector3 pullOfTets(const MBE0& node, const NearList<MBE3>& tets) {
    const double worst = positiveOr(worstMetric(tets), kInvalidTetMetric);
    Vector3 pull;
    for (const MBE3* tet : tets) {
        const int opposite = MBE3::kFaceOppositeNode[*tet->findMBE0(node)];
        const MBE2& base = *tet->getMBE2(opposite);
        double squaredEdgeSum = 0.0;
        for (const MBE1* edge : base.getMBE1s())
            squaredEdgeSum += square(edge->getLength());
        const double height = 0.5 * std::sqrt(squaredEdgeSum) * base.getCornerArea() / base.cachedArea();
        const Point3 apex = base.getCentroid() + normalOrZero(base, tet->isFaceAligned(opposite) ? 0 : 1) * height;
        pull += (apex - node.getPosition()) * (worst / positiveOr(tet->getMetric(), kInvalidTetMetric));
    }
    return pull;
}

/// Zero when the elements are too degenerate to give a direction.
Vector3 smoothingStep(const MBE0& node, const Star& star) {
    double totalLength = 0.0;
    for (const MBE1* edge : node.getMBE1List())
        totalLength += edge->getLength();
    const double limit = kMaxStep * totalLength / node.edgeCount();
    const Vector3 pull = star.isSurface ? pullOfFaces(node, star.faces) : pullOfTets(node, star.tets);
    if (!pull.isFinite())
        return Vector3::zero();
    return pull.length() > limit ? pull.normalized() * limit : pull;
}

// Keeping the trial point on the model.

/// Makes `trial` the point of the model entity `topoid` that is nearest to `position`, searching from `start`.
Status projectTrial(MBPoint& trial, const Point3& position, Topoid topoid, const Uv& start) {
    trial.set(position, topoid);
    if (topoidDimension(topoid) == kVolumeDimension)
        return Status::Ok;
    GeomPoint& record = *trial.getPrimeGeomPoint();
    record.setUV(start.u, record.isDimension2() ? start.v : GeomPoint::kUnset);
    record.setParametersValid(false);
    Classification place;
    TS_TRY(trial.classifyOn(topoid, place, Move::OntoGeometry));
    trial.setPosition(place.position);
    return Status::Ok;
}

Status squaredGapTo(MBPoint& point, Topoid topoid, double& largest) {
    Classification place;
    TS_TRY(point.classifyOn(topoid, place));
    largest = std::max(largest, point.squaredDistanceTo(place.position));
    return Status::Ok;
}

/// A node on a model edge passes its faces on to the trial, and stays if that would pull it off another of its edges.
Status respectOtherEntities(MBPoint& point, MBPoint& trial) {
    double gapNow = 0.0;
    double gapThen = 0.0;
    for (const Topoid topoid : point.collectTopoids()) {
        if (topoid == trial.getPrimeTopoid())
            continue;
        if (topoidDimension(topoid) == kEdgeDimension) {
            TS_TRY(squaredGapTo(trial, topoid, gapThen));
            TS_TRY(squaredGapTo(point, topoid, gapNow));
        } else if (topoidDimension(topoid) == kFaceDimension) {
            trial.addSurfaceGeomPoint(topoid, point.findGeomPoint(topoid)->getUV()).setParametersValid(false);
        }
    }
    if (gapThen > 2.0 * gapNow)
        trial.setPosition(point.position());
    return Status::Ok;
}

/// Gives the trial back the parameter that is constant along the node's crease.
Status slideAlongCrease(const GeomPoint& crease, MBPoint& trial) {
    GeomPoint& record = *trial.getPrimeGeomPoint();
    if (crease.getCreaseDirection() == CreaseDirection::U)
        record.setUV(crease.getU(), record.getV());
    else
        record.setUV(record.getU(), crease.getV());
    Point3 position;
    TS_TRY(findAttribute(record.getTopoid())->surface()->evaluate(record.getUV(), position));
    trial.setPosition(position);
    return Status::Ok;
}

/// A node near a crease can move only along it, so only within a face and when the direction is known.
bool isFixed(const MBPoint& point, const GeomPoint& prime) {
    if (point.isOnVertex() || prime.isDimension0())
        return true;
    return point.isNearCrease() &&
           (prime.isDimension1() || (prime.isDimension2() && prime.getCreaseDirection() == CreaseDirection::None));
}

Status failWithoutPrime() {
    return fail("MBE0", 0, " No prime geompt for MBE0 ");
}

Status placeTrial(const MBE0& node, const Star& star, MBPoint& trial) {
    MBPoint& point = node.getPoint();
    const GeomPoint* prime = point.getPrimeGeomPoint();
    if (!prime)
        return failWithoutPrime();
    if (isFixed(point, *prime)) {
        trial.assign(point);
        return Status::Ok;
    }
    if (node.edgeCount() == 0)
        return fail();

    TS_TRY(projectTrial(trial, point.position() + smoothingStep(node, star), prime->getTopoid(), prime->getUV()));
    if (prime->isDimension1())
        TS_TRY(respectOtherEntities(point, trial));
    else if (prime->isDimension2() && point.isNearCrease())
        TS_TRY(slideAlongCrease(*prime, trial));
    return Status::Ok;
}

/// The records that `target` lacks would otherwise keep, as valid, the parameters of the old place.
void takePlace(MBPoint& point, const MBPoint& target, double minSquaredMove) {
    if (point.squaredDistanceTo(target.position()) > minSquaredMove)
        point.invalidateParameters();
    point.copyMatchingFrom(target, minSquaredMove);
}

bool hasStraightEdges(const MBE3& tet) {
    return std::ranges::all_of(tet.getMBE1s(), &MBE1::isStraight);
}

/// The elements around a node as they would be with the node at a trial point, and the move that makes them so.
class TrialMove {
public:
    TrialMove(MBE0& node, const Star& star, MBPoint& trial) : node_(node), star_(star), trial_(trial) {}

    /// Better: no triangle turns over, and the worst gains enough.
    Status evaluateFaces(bool& better) {
        better = false;
        const double wanted = requiredGain() * worstQuality(star_.faces);
        for (const MBE2* face : star_.faces) {
            Vector3 normal;
            TS_TRY(face->getNormal(0, normal));
            const auto [p0, p1, p2] = trialCorners(face->getMBE0s());
            if (!((p1 - p0).cross(p2 - p0).dot(normal) > 0.0))
                return Status::Ok;
            Tri6 nodes{p0, p1, p2};
            for (int i = 0; i < 3 && !face->isStraightSided(); ++i)
                TS_TRY(trialMidPoint(*face->getMBE1(i), nodes[3 + i]));
            if (!((face->isStraightSided() ? triQuality(p0, p1, p2) : quadTriQuality(nodes)) > wanted))
                return Status::Ok;
        }
        better = !star_.faces.empty();
        return Status::Ok;
    }

    /// Better: no tetrahedron becomes invalid, and either an invalid one becomes valid or the worst gains enough.
    Status evaluateTets(bool& better) {
        better = false;
        const double oldWorst = worstMetric(star_.tets);
        const double wanted = requiredGain() * oldWorst;
        bool mendsOne = false;
        for (const MBE3* tet : star_.tets) {
            double metric = 0.0;
            TS_TRY(trialMetric(*tet, metric));
            const bool wasValid = tet->getMetric() > 0.0;
            if (wasValid && !(metric > wanted))
                return Status::Ok;
            mendsOne = mendsOne || (!wasValid && metric > 0.0);
            metrics_.push_back(metric);
        }
        better = oldWorst > 0.0 ? !star_.tets.empty() : mendsOne;
        return Status::Ok;
    }

    /// After an evaluation that found the trial better.
    Status commit(double minSquaredMove) {
        takePlace(node_.getPoint(), trial_, minSquaredMove);
        bool asEvaluated = true;
        TS_TRY(moveEdges(asEvaluated));
        for (MBE2* face : star_.faces) {
            face->updateQuality();
            TS_TRY(face->refreshAfterMove());
        }

        // An invalid tetrahedron may stay so.
        const ScopedValue lenient(entityModes.strictShapeCheck, false);
        for (std::size_t i = 0; i < star_.tets.size(); ++i) {
            MBE3& tet = *star_.tets[i];
            if (asEvaluated && (!tet.isStraightSided() || hasStraightEdges(tet)))
                tet.setMetric(metrics_[i]);
            else
                TS_TRY(tet.updateShapeMetric());
            TS_TRY(tet.refreshAfterMove());
        }
        return Status::Ok;
    }

private:
    /// The mid-side point of a curved edge of the node, placed once for all the elements on that edge.
    struct EdgePointRec {
        const MBE1* edge;
        Point3 position;
        Uv uv;
        bool parametersValid;
        bool onGeometry;
    };

    static double requiredGain() { return 1.0 + entityModes.improvementPassCounter / kRoundsToDouble; }

    const Point3& trialPosition(const MBE0* node) const {
        return node == &node_ ? trial_.position() : node->getPosition();
    }

    template <std::size_t N>
    std::array<Point3, N> trialCorners(const std::array<MBE0*, N>& corners) const {
        std::array<Point3, N> positions;
        for (std::size_t i = 0; i < N; ++i)
            positions[i] = trialPosition(corners[i]);
        return positions;
    }

    const EdgePointRec* findPlaced(const MBE1& edge) const {
        const EdgePointRec* found = std::ranges::find(midPoints_, &edge, &EdgePointRec::edge);
        return found != midPoints_.end() ? found : nullptr;
    }

    Status trialMidPoint(const MBE1& edge, Point3& position) {
        if (!edge.hasEnd(node_)) {
            position = edge.getMidPoint();
        } else if (edge.isStraight() || !edge.ownsMidPoint()) {
            position = trial_.position().midpoint(edge.otherEnd(node_)->getPosition());
        } else if (const EdgePointRec* placed = findPlaced(edge)) {
            position = placed->position;
        } else {
            MBPoint mid;
            TS_TRY(makeMidMBPointOnGeometry(edge.getTopoid(), trial_, edge.otherEnd(node_)->getPoint(), mid));
            const GeomPoint& record = *mid.findGeomPoint(edge.getTopoid());
            position = mid.position();
            midPoints_.push_back({&edge, position, record.getUV(), record.hasValidParameters(), record.isOnGeometry()});
        }
        return Status::Ok;
    }

    Status trialMetric(const MBE3& tet, double& metric) {
        const auto [p0, p1, p2, p3] = trialCorners(tet.getMBE0s());
        if (tet.isStraightSided() && hasStraightEdges(tet))
            return tetQualityLinear(p0, p1, p2, p3, metric);

        Tet10 nodes{p0, p1, p2, p3};
        double squaredEdgeSum = 0.0;
        for (int i = 0; i < 6; ++i) {
            const MBE1& edge = *tet.getMBE1(i);
            Point3& mid = nodes[4 + i];
            TS_TRY(trialMidPoint(edge, mid));
            const auto [a, b] = MBE3::kEdgeNodes[i];
            squaredEdgeSum +=
                square(edge.hasEnd(node_) ? mid.distance(nodes[a]) + mid.distance(nodes[b]) : edge.getLength());
        }
        metric = quadTetQuality(nodes, squaredEdgeSum);
        return Status::Ok;
    }

    /// Clears `asEvaluated` when a mid-side point ends up elsewhere than in the trial.
    Status moveEdges(bool& asEvaluated) {
        // Each element has several of these edges, and is refreshed once, afterwards.
        const ScopedValue noFaces(entityModes.updateFaces, false);
        const ScopedValue noTets(entityModes.updateTets, false);
        for (MBE1* edge : node_.getMBE1List()) {
            if (MBPoint* mid = edge->getOwnedMidPoint())
                mid->invalidateParameters();
            if (const EdgePointRec* placed = findPlaced(*edge)) {
                GeomPoint record;
                record.initOnSurface(edge->getTopoid(), placed->uv.u, placed->uv.v);
                record.setParametersValid(placed->parametersValid);
                record.setOnGeometry(placed->onGeometry);
                TS_TRY(edge->moveMidPoint(record, placed->position));
                asEvaluated = asEvaluated && edge->getMidPoint() == placed->position;
            } else if (MBE1::getLinearMode()) {
                // Its point was not moved along, and would count again once linear mode ends.
                edge->setStraight(true);
            }
            TS_TRY(edge->updateGeometry());
        }
        return Status::Ok;
    }

    MBE0& node_;
    const Star& star_;
    MBPoint& trial_;
    SmallVector<EdgePointRec, 16> midPoints_;
    SmallVector<double, 64> metrics_; ///< of the star's tetrahedra
};

} // namespace

Status MBE0::computeSmoothedPoint(MBPoint& trial) {
    return placeTrial(*this, Star(*this), trial);
}

Status MBE0::smooth(bool& moved, double minSquaredMove) {
    moved = false;
    const Star star(*this);
    MBPoint trial;
    TS_TRY(placeTrial(*this, star, trial));
    const double squaredMove = trial.squaredDistanceTo(getPosition());
    if (squaredMove < minSquaredMove || squaredMove == 0.0)
        return Status::Ok;

    TrialMove move(*this, star, trial);
    bool better = false;
    TS_TRY(star.isSurface ? move.evaluateFaces(better) : move.evaluateTets(better));
    if (better)
        TS_TRY(move.commit(minSquaredMove));
    moved = better;
    return Status::Ok;
}

Status MBE0::moveTo(const MBPoint& target, double minSquaredMove) {
    takePlace(*point_, target, minSquaredMove);
    for (MBE1* edge : edges_)
        TS_TRY(edge->refitMidPoint());
    // Whether the elements are valid there is for the caller to judge.
    const ScopedValue lenient(entityModes.strictShapeCheck, false);
    for (MBE1* edge : edges_)
        TS_TRY(edge->updateGeometry());
    return Status::Ok;
}

Status MBE0::computeAveragedPoint(MBPoint& trial, const PointerList<MBE0>& nodes) {
    if (nodes.empty() || point_->isOnVertex()) {
        trial.assign(*point_);
        return Status::Ok;
    }
    const GeomPoint* prime = point_->getPrimeGeomPoint();
    if (!prime)
        return failWithoutPrime();

    Vector3 sum;
    Uv uvSum;
    for (const MBE0* node : nodes) {
        Classification place;
        TS_TRY(node->getPoint().classifyOn(prime->getTopoid(), place));
        sum += asVector3(place.position);
        if (place.record)
            uvSum = {uvSum.u + place.record->getU(), uvSum.v + place.record->getV()};
    }
    const double count = nodes.size();
    TS_TRY(projectTrial(trial, asPoint3(sum / count), prime->getTopoid(), {uvSum.u / count, uvSum.v / count}));
    return Status::Ok;
}

} // namespace tessara::mesher
