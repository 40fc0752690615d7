/*
 * Picks the third corner for a front edge in a plane, where sides are straight and a position
 * alone is enough to judge a triangle. Existing nodes come first, in the order in which the
 * candidates offer them, and a new node is considered only when none is clear. Shape and clearance
 * are tested on temporary triangles, so the node is made only after its place is settled.
 */
#include "mesher/surface/triangulator/planar_apex.h"

#include "mesher/surface/triangulator/clearance.h"
#include "mesher/surface/triangulator/spreading.h"

namespace tessara::mesher::triangulator {

namespace {

// Fills in positions only. Without nodes, parameters or normals the result serves for tests, not
// for building.
Proposal straightTriangleTo(const EdgeFrame& frame, const Point3& point) {
    Proposal triangle;
    triangle.apex.position = point;
    triangle.sideA.mid.position = frame.a.position.midpoint(point);
    triangle.sideB.mid.position = frame.b.position.midpoint(point);
    return triangle;
}

double apexQuality(const EdgeFrame& frame, const Point3& point) {
    return quadQuality(frame, straightTriangleTo(frame, point));
}

Point3 planarTrialPoint(const EdgeFrame& frame, const Trial& trial) {
    return frame.mid.position + frame.growthDir * apexHeight(frame, trial.distance);
}

// Returns Ok and leaves `node` untouched when the ideal place is poor or blocked, so the caller
// must have set it to null.
Status makePlanarNode(Front& front, const EdgeFrame& frame, const Trial& trial, MBE0*& node) {
    const Clearance clearance(front.face(), frame, trial.near);
    const auto isGood = [&](const Point3& point) {
        return apexQuality(frame, point) > trial.minQuality && clearance.apexClear(straightTriangleTo(frame, point));
    };
    const Spot ideal{planarTrialPoint(frame, trial)};
    if (!isGood(ideal.position))
        return Status::Ok;

    Corner apex;
    apex.position = ideal.position;
    TS_TRY(trySpreading(front, frame, ideal, [&](const SurfacePoint& spread, bool& accepted) {
        accepted = isGood(spread.point);
        if (accepted)
            apex.position = spread.point;
        return Status::Ok;
    }));

    // Supplies the parameters of the chosen place. Failing here is an error, not a rejected trial.
    const auto onPlane = front.face().onSurface(apex);
    if (!onPlane)
        return fail();
    apex.uv = onPlane->uv;
    TS_TRY(front.makeNode(apex));
    node = apex.node;
    return Status::Ok;
}

} // namespace

Status choosePlanarApex(Front& front, const EdgeFrame& frame, const Trial& trial, const Candidates& candidates,
                        MBE0*& apex) {
    const Clearance clearance(front.face(), frame, trial.near);
    const Proposal* existing = nullptr;
    TS_TRY(candidates.findFirst(
        [&](const Proposal& triangle, bool& clear) {
            clear = clearance.apexClear(triangle);
            return Status::Ok;
        },
        existing));
    apex = existing ? existing->apex.node : nullptr;
    if (!apex)
        TS_TRY(makePlanarNode(front, frame, trial, apex));
    return Status::Ok;
}

} // namespace tessara::mesher::triangulator
