#include "mesher/surface/triangulator/trial.h"

#include "mesher/entities/gather.h"
#include "mesher/foundation/numeric.h"

namespace tessara::mesher::triangulator {

namespace {

struct TrialFactors {
    double radius;    ///< over that of the first trial
    double distance;  ///< over that of the trial before
    double clearance; ///< over the shorter of the front edge and the distance of the trial before
};
constexpr std::array<TrialFactors, Trial::kCount> kFactors{
    {{1.0, 1.0, 0.25}, {1.35, 0.9, 0.15}, {1.75, 0.8, 0.1}, {2.54, 0.7, 0.05}, {3.14159, 0.6, 0.04}}};

constexpr double kFirstPlanarQuality = 0.4;
constexpr double kFirstSurfaceQuality = 0.35;
constexpr double kFirstCrossTolerance = 0.2;
/// Legs of half the front edge would give a flat triangle.
constexpr double kShortestLegs = 0.51;
/// How far from the middle of the front edge a new apex can end up once it is spread, over the length of its legs.
constexpr double kApexReach = 1.3;

double maxSize() {
    return getMesherParameter(Parameter::TrialSizeFactor) * getMesherParameter(Parameter::ElementSize);
}

/// The size wanted at the apex, extrapolated from the middle of the edge along the growth direction.
double sizeAhead(const Front& front, const EdgeFrame& frame) {
    constexpr double kVanishing = 1e-10;
    const double here = front.sizeAt(frame.mid.position);
    const double there = front.sizeAt(frame.mid.position + frame.growthDir * here);
    const double denominator = 2.0 * here - there;
    return std::abs(denominator) < kVanishing
               ? there
               : std::clamp(square(here) / denominator, std::min(here, there), std::max(here, there));
}

/// The box of the half ball ahead of the edge, sampled at eight points.
Box apexRegion(const EdgeFrame& frame, double radius) {
    constexpr double kSpaceDiagonal = 0.577350269;
    constexpr double kPlaneDiagonal = 0.7071067814;
    Box region;
    for (const double along : {-radius, radius}) {
        for (const double up : {-radius, radius}) {
            const Vector3 across = frame.tangent * along + frame.faceNormal * up;
            region.extend(frame.mid.position + across * kPlaneDiagonal);
            region.extend(frame.mid.position + (across + frame.growthDir * radius) * kSpaceDiagonal);
        }
    }
    return region;
}

/// The wanted length of the new sides.
Status stepSize(const Front& front, const EdgeFrame& frame, PointerList<MBE1>& scratch, double& distance) {
    constexpr double kCrowdedFactor = 0.75;
    const double length = frame.edgeLength;
    double size = std::min(sizeAhead(front, frame) * getMesherParameter(Parameter::TrialSizeFactor), maxSize());
    if (size < 0.5 * length)
        size = (size + length) / 2.0;
    distance = getMesherParameter(Parameter::TrialDistanceFactor) * size;

    TS_TRY(front.edgesIn(apexRegion(frame, distance), scratch));
    const auto isWithinReach = [&](const MBE0* node) {
        return node->getPosition().squaredDistance(frame.mid.position) < square(distance);
    };
    if (std::ranges::any_of(scratch, [&](MBE1* edge) { return std::ranges::any_of(edge->getMBE0s(), isWithinReach); }))
        distance *= kCrowdedFactor;

    // The lower bound comes last, so that it holds should the two cross.
    distance = std::min(distance, getMesherParameter(Parameter::MaxTrialDistanceRatio) * length);
    distance = std::max(distance, getMesherParameter(Parameter::MinTrialDistanceRatio) * length);
    return Status::Ok;
}

} // namespace

Status Surroundings::collectFront(const Front& front, const Box& box) {
    TS_TRY(front.edgesIn(box, nearEdges));
    nearFaces.reset();
    nearNodes.reset();
    nearNodes.appendAll(collectEndNodes(nearEdges));
    return Status::Ok;
}

Status Surroundings::collectFacesNear(const Front& front, const Box& box) {
    TS_TRY(front.trianglesIn(box, nearFaces));
    for (const MBE2* triangle : nearFaces)
        nearEdges.appendAll(triangle->getMBE1s());
    nearEdges.sortUnique();
    return Status::Ok;
}

double apexHeight(const EdgeFrame& frame, double legLength) {
    return std::sqrt(square(legLength) - square(frame.edgeLength) / 4.0);
}

Status Trial::start(const Front& front, const EdgeFrame& frame) {
    trialIndex = 0;
    TS_TRY(stepSize(front, frame, near.nearEdges, distance));
    height = apexHeight(frame, distance);
    minQuality = front.face().planeNormal ? kFirstPlanarQuality : kFirstSurfaceQuality;
    near.clearance = kFactors.front().clearance * std::min(frame.edgeLength, distance);
    near.crossTolerance = kFirstCrossTolerance;
    return Status::Ok;
}

Status Trial::collectNearby(const Front& front, EdgeFrame& frame) {
    const TrialFactors& factors = kFactors[trialIndex];
    searchRadius = std::min(height * getMesherParameter(Parameter::SearchRadiusFactor), maxSize()) * factors.radius;
    distance *= factors.distance;
    if (distance <= 0.5 * frame.edgeLength)
        distance = kShortestLegs * frame.edgeLength;
    if (isLast())
        frame.neighbourFlag = true;

    // An obstacle outside the box goes unseen, so it has to hold every triangle that this trial can propose. The search
    // radius alone is not enough: a spread apex lands up to kApexReach legs away, across fronts the trial never saw,
    // and the faces where that happens cannot be closed.
    Box box = Box::fromPoint(frame.mid.position);
    box.inflate(std::max(searchRadius, kApexReach * distance));
    if (const MBE0* farNode = MBE0::findById(frame.left.farNodeId); farNode && frame.closesAt(*farNode))
        box.extend(farNode->getPosition());
    box.inflate(near.clearance);

    TS_TRY(near.collectFront(front, box));
    // A curved face can come back to itself, so there the triangles behind the front are obstacles too.
    if (!front.face().planeNormal)
        TS_TRY(near.collectFacesNear(front, box));
    return Status::Ok;
}

void Trial::next(const EdgeFrame& frame) {
    if (++trialIndex == kCount)
        return;
    minQuality = isLast() ? getMesherParameter(Parameter::MinTriangleQuality) : minQuality / 2.0;
    near.clearance = kFactors[trialIndex].clearance * std::min(frame.edgeLength, distance);
    near.crossTolerance /= 4.0;
}

} // namespace tessara::mesher::triangulator
