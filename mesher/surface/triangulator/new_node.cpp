/*
 * Builds a triangle on one front edge with a newly made node as its third corner. Each trial
 * places a point ahead of the edge, derives the two sides from it and tests quality and clearance;
 * the node and the triangle are made only once all of that has passed. The point and the result of
 * placing it outlive the trial, so a later trial can start from where an earlier one ended, and
 * the height really used is written back as the distance of the shared trial.
 */
#include "mesher/surface/triangulator/new_node.h"

#include "mesher/surface/triangulator/apex_placement.h"
#include "mesher/surface/triangulator/clearance.h"
#include "mesher/surface/triangulator/spreading.h"

namespace tessara::mesher::triangulator {

namespace {

constexpr int kHeightSteps = 10;
/// The last trial that still tries to place a point after the one before could not.
constexpr int kLastPlacingTrial = 2;
/// The part of its height that the apex of the trial before keeps.
constexpr double kPullBack = 0.75;

} // namespace

NewNodeSearch::NewNodeSearch(Front& front, const EdgeFrame& frame, Trial& trial)
    : front_(front), face_(front.face()), frame_(frame), trial_(trial) {
    newPoint_.uv = frame.mid.uv;
    newPoint_.parametric = true;
    newPoint_.normal = frame.faceNormal;
}

// Tries ever lower points, down to a tenth of the trial's height.
bool NewNodeSearch::placeApex() {
    const Point3& mid = frame_.mid.position;
    const bool pullBack = face_.simpleNurbs && trial_.trialIndex > 0 && placed_;
    const double fullHeight = apexHeight(frame_, trial_.distance);
    for (int step = 0; step < kHeightSteps; ++step) {
        double height = fullHeight * (kHeightSteps - step) / kHeightSteps;
        Vector3 offset = frame_.growthDir * height;
        // Scales the offset that newPoint_ holds now, left by the last trial or the last step,
        // instead of taking tenths off the full height: from an offset of 1.0 the next try is
        // 0.75. A point on the middle itself would give a zero offset, so that case falls back to
        // the stepped height.
        if (pullBack && !(newPoint_.position == mid)) {
            offset = (newPoint_.position - mid) * kPullBack;
            height = offset.length();
        }
        newPoint_.position = mid + offset;

        // In a plane the first step settles it, and the trial's distance stays as it was. A point
        // that cannot be projected keeps its position with unset parameters.
        if (face_.planarMode) {
            const auto onPlane = face_.onSurface({newPoint_.position, newPoint_.uv});
            newPoint_.uv = onPlane ? onPlane->uv : kUnsetUv;
            return true;
        }
        if (placeApexOnSurface(face_, frame_, height, newPoint_)) {
            // The distance runs from an end of the edge to the apex, so the height is converted
            // back: a height of 1.5 over an edge of length 4 gives hypot(1.5, 2) = 2.5.
            trial_.distance = std::hypot(height, frame_.edgeLength / 2.0);
            return true;
        }
    }
    return false;
}

std::optional<Proposal> NewNodeSearch::triangleTo(const Corner& apex) const {
    const auto sideA = newSideMidPoint(face_, apex, frame_.a);
    if (!sideA)
        return std::nullopt;
    const auto sideB = newSideMidPoint(face_, apex, frame_.b);
    if (!sideB)
        return std::nullopt;
    return Proposal{apex, *sideA, *sideB};
}

void NewNodeSearch::straighten(Proposal& triangle, double fraction) const {
    triangle.sideA.straighten(frame_.a.position, triangle.apex.position, fraction);
    triangle.sideB.straighten(frame_.b.position, triangle.apex.position, fraction);
    // The middles have moved off the points that their parameters describe.
    triangle.sideA.mid.parametric = triangle.sideB.mid.parametric = false;
}

// Where the front edge is off the surface, sides that follow the surface spoil the triangle. Gives the quality.
double NewNodeSearch::improveShape(Proposal& triangle) const {
    double quality = quadQuality(frame_, triangle);
    if (quality == 0.0) {
        for (const auto& [side, end] : {std::pair(&triangle.sideA, &frame_.a), {&triangle.sideB, &frame_.b}}) {
            if (end->parametric)
                continue;
            side->straighten(end->position, triangle.apex.position, kQuarterWay);
            side->mid.parametric = false;
        }
        quality = quadQuality(frame_, triangle);
    }
    // Counting starts at 1, so trial 4 gets at most three passes and trials 0 and 1 get none.
    for (int pass = 1; frame_.lateTrial && pass < trial_.trialIndex && quality < trial_.minQuality; ++pass) {
        straighten(triangle, kQuarterWay);
        quality = quadQuality(frame_, triangle);
    }
    return quality;
}

// Tests the triangle as it stands and, in a late trial, again with its sides pulled half way to
// their chords, up to trialIndex times. A shape that is not above the least quality skips the
// clearance test, but the loop goes on straightening.
Status NewNodeSearch::checkStraighteningIfLate(Proposal& triangle, double& quality, bool& accepted) const {
    const Clearance clearance(face_, frame_, trial_.near);
    TS_TRY(clearance.checkNewNode(triangle, accepted));
    for (int pass = 0; frame_.lateTrial && pass < trial_.trialIndex && !accepted; ++pass) {
        straighten(triangle, kHalfWay);
        quality = quadQuality(frame_, triangle);
        if (quality > trial_.minQuality)
            TS_TRY(clearance.checkNewNode(triangle, accepted));
    }
    return Status::Ok;
}

// Offers other places for the apex. Each one gets its own normal and newly built sides, and has to
// pass the same quality and clearance tests; when none is accepted, the triangle passed in stays
// as it was.
Status NewNodeSearch::spread(Proposal& triangle) const {
    const Clearance clearance(face_, frame_, trial_.near);
    TS_TRY(trySpreading(front_, frame_, newPoint_, [&](const SurfacePoint& point, bool& accepted) {
        const auto normal = face_.normalAt(point.uv);
        if (!normal)
            return Status::Ok;
        Corner apex = newPoint_;
        apex.position = point.point;
        apex.uv = asStored(point.uv);
        apex.normal = *normal;
        const auto moved = triangleTo(apex);
        if (moved && quadQuality(frame_, *moved) >= trial_.minQuality)
            TS_TRY(clearance.checkNewNode(*moved, accepted));
        if (accepted)
            triangle = *moved;
        return Status::Ok;
    }));
    return Status::Ok;
}

Status NewNodeSearch::makeNewNode(bool& found) {
    found = false;
    // After a failed placing, trials up to 2 still try again. From trial 3 on the search returns
    // at once, and as placed_ then stays false, it does so for the rest of the trials.
    if (!placed_ && trial_.trialIndex > kLastPlacingTrial)
        return Status::Ok;
    placed_ = placeApex();
    auto triangle = placed_ ? triangleTo(newPoint_) : std::nullopt;
    if (!triangle)
        return Status::Ok;

    double quality = improveShape(*triangle);
    if (quality >= trial_.minQuality)
        TS_TRY(checkStraighteningIfLate(*triangle, quality, found));
    if (!found)
        return Status::Ok;

    // Spreading builds the sides anew, which would undo the straightening of a late trial.
    if (quality > trial_.minQuality && !frame_.lateTrial)
        TS_TRY(spread(*triangle));
    TS_TRY(front_.makeNode(triangle->apex));
    TS_TRY(front_.makeTriangle(frame_, *triangle));
    return Status::Ok;
}

} // namespace tessara::mesher::triangulator
