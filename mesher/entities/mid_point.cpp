/*
 * Finds a position for the mid-side point of an edge by trying ever stronger corrections until the
 * edge is acceptably straight. Both ends are first classified on the model entity, because their
 * parameters there give the first guess, the mean. The point is then evaluated or projected at
 * that guess. If the edge is still too bent, a curve supplies its arc-length middle and a surface
 * slides the point toward equal distances from the ends. Only after that is the point pulled off
 * the geometry toward the chord.
 */
#include "mesher/entities/mid_point.h"

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/mbe0.h"
#include "mesher/entities/shape_measures.h"
#include "mesher/geometry/curve_search.h"
#include "mesher/geometry/nurbs_surf.h"

#include <algorithm>
#include <cmath>

namespace tessara::mesher {

namespace {

// Distances from an end of a curve's range, relative to the range, within which a parameter lies at that end.
constexpr double kSeamTolerance = 1e-6;
constexpr double kArcLengthTolerance = 1e-5;

constexpr int kMaxBalancingSteps = 5;
// Six halvings leave 1/64 of the first distance from the middle of the chord.
constexpr int kMaxHalvings = 6;

// A higher measure is better, and one exactly at the limit passes.
bool isAcceptable(const Point3& a, const Point3& mid, const Point3& b) {
    return midPointDeviation(a, mid, b) >= mesherParameters().midPointDistortionLimit;
}

/// The record of `topoid`; a new one is prime when it is the point's first.
GeomPoint& recordOn(MBPoint& point, Topoid topoid) {
    if (GeomPoint* record = point.findGeomPoint(topoid))
        return *record;
    GeomPoint& record = point.addGeomPoint(topoid);
    record.setPrime(point.getGeomPointCount() == 1);
    return record;
}

/// When `t` lies on the seam of a closed curve, makes it the end of the range that is nearer to `other`.
bool resolveSeam(const Interval& range, double tolerance, double& t, double other) {
    const double toMin = std::abs(other - range.min);
    const double toMax = std::abs(other - range.max);
    if (std::abs(t - range.max) < tolerance)
        t = toMax < toMin ? range.max : range.min;
    else if (std::abs(t - range.min) < tolerance)
        t = toMin < toMax ? range.min : range.max;
    else
        return false;
    return true;
}

Interval parametersBetween(const Curve& curve, double relativeTolerance, double ta, double tb) {
    if (curve.isClosed()) {
        const Interval range = curve.range();
        const double tolerance = range.span() * relativeTolerance;
        // Both ends of a closed range are the same point, so the wrong one would select the long
        // way round. On a range of 0 to 10, ends at 10 and 2 become 0 and 2, with middle 1 instead
        // of 6. The second end is tried only when the first is not on the seam.
        if (!resolveSeam(range, tolerance, ta, tb))
            resolveSeam(range, tolerance, tb, ta);
    }
    return {std::min(ta, tb), std::max(ta, tb)};
}

Status arcLengthMiddle(const Curve& curve, double ta, double tb, Point3& middle) {
    const Interval between = parametersBetween(curve, kArcLengthTolerance, ta, tb);
    const MeasuredSpan whole{curve.range(), curve.length(), kArcLengthTolerance * curve.range().span()};
    double before = 0.0;
    double along = 0.0;
    if (between.min - whole.range.min >= whole.parameterTolerance)
        TS_TRY(curve.lengthBetween(whole.range.min, between.min, before));
    TS_TRY(curve.lengthBetween(between.min, between.max, along));
    double t = 0.0;
    // The target is a fraction of the whole length: with length 20, 4 before the edge and 6 along
    // it, (4 + 3) / 20 = 0.35. The search starts from the edge's lower end, whose fraction is
    // already known.
    TS_TRY(searchCurveParameter(curve, whole, {before / whole.length, between.min},
                                (before + 0.5 * along) / whole.length, t));
    TS_TRY(curve.evaluate(t, middle));
    return Status::Ok;
}

/// Puts `mid` at `position`, or as near to it as gives an acceptable edge.
Status drawTowardChord(const Point3& a, Point3 position, const Point3& b, MBPoint& mid) {
    position = drawnTowardChord(a, position, b);
    // Even the middle of the chord may miss the limit, and then `mid` keeps its earlier position.
    if (!isAcceptable(a, position, b))
        return fail();
    mid.setPosition(position);
    return Status::Ok;
}

Status projectOnto(Topoid topoid, MBPoint& mid, GeomPoint& record) {
    // The averaged parameter is only a guess, so it must not count as valid while the point is
    // being projected.
    record.setParametersValid(false);
    return mid.classifyOn(topoid, Move::OntoGeometry);
}

Status placeOnCurve(Topoid topoid, const Curve& curve, const CurvePoint& a, const CurvePoint& b, MBPoint& mid) {
    const double t = parametersBetween(curve, kSeamTolerance, a.t, b.t).middle();
    if (curve.kind() == CurveKind::Nurbs) {
        Point3 position;
        TS_TRY(curve.evaluate(t, position));
        mid.setPosition(position);
    }
    GeomPoint& record = recordOn(mid, topoid);
    record.setU(t);
    record.setParametersValid(true);
    // The caller has already put the point at the middle of the chord, which lies on the line.
    if (curve.kind() == CurveKind::Line)
        return Status::Ok;

    TS_TRY(projectOnto(topoid, mid, record));
    if (isAcceptable(a.point, mid.position(), b.point))
        return Status::Ok;
    Point3 middle;
    TS_TRY(arcLengthMiddle(curve, a.t, b.t, middle));
    TS_TRY(drawTowardChord(a.point, middle, b.point, mid));
    return Status::Ok;
}

// The kind is tested first because the cast holds only for a NURBS surface.
bool isSimpleNurbs(const Surface& surface) {
    return surface.surfaceKind() == SurfaceKind::Nurbs && static_cast<const NurbsSurf&>(surface).isSimple();
}

Status placeOnSurface(Topoid topoid, const Surface& surface, const SurfacePoint& a, const SurfacePoint& b,
                      MBPoint& mid) {
    const Uv uv{(a.uv.u + b.uv.u) / 2.0, (a.uv.v + b.uv.v) / 2.0};
    GeomPoint& record = recordOn(mid, topoid);
    record.setUV(uv);
    record.setParametersValid(true);
    if (surface.surfaceKind() == SurfaceKind::Plane)
        return Status::Ok;

    const bool simple = isSimpleNurbs(surface);
    if (simple) {
        Point3 position;
        TS_TRY(surface.evaluate(uv, position));
        mid.setPosition(position);
    } else {
        TS_TRY(projectOnto(topoid, mid, record));
    }
    if (isAcceptable(a.point, mid.position(), b.point))
        return Status::Ok;

    // Starts from the parameters and position that the evaluation or projection above has left.
    SurfacePoint balanced{record.getUV(), mid.position()};
    TS_TRY(balanceMidPoint(surface, simple, a, b, balanced));
    record.setUV(balanced.uv);
    record.setOnGeometry(true);
    TS_TRY(drawTowardChord(a.point, balanced.point, b.point, mid));
    return Status::Ok;
}

} // namespace

Point3 drawnTowardChord(const Point3& a, Point3 mid, const Point3& b) {
    const Point3 centre = a.midpoint(b);
    for (int step = 0; step < kMaxHalvings && !isAcceptable(a, mid, b); ++step)
        mid = centre.midpoint(mid);
    // Tests once more, since the last halving may be the one that succeeds.
    return isAcceptable(a, mid, b) ? mid : centre;
}

Status makeMidMBPointOnGeometry(Topoid topoid, MBPoint& a, MBPoint& b, MBPoint& mid) {
    // A volume has no curve or surface to follow, so the middle of the chord is final and the ends
    // are not classified.
    if (topoidDimension(topoid) == kVolumeDimension) {
        mid.forcePosition(a.position().midpoint(b.position()));
        recordOn(mid, topoid);
        return Status::Ok;
    }

    Classification onA;
    Classification onB;
    TS_TRY(a.classifyOn(topoid, onA));
    TS_TRY(b.classifyOn(topoid, onB));
    // Compares the positions on the geometry, not those of the points, and exactly: ends that are
    // merely close pass.
    if (onA.position == onB.position)
        return fail();
    const MeshAttData* attribute = findAttribute(topoid);
    if (!attribute)
        return fail("MBPoint", 0, " no attributes allocated to topo entity ");

    mid.setMovable(true);
    mid.setPosition(onA.position.midpoint(onB.position));
    if (const Curve* curve = attribute->curve())
        TS_TRY(
            placeOnCurve(topoid, *curve, {onA.record->getU(), onA.position}, {onB.record->getU(), onB.position}, mid));
    else if (const Surface* surface = attribute->surface())
        TS_TRY(placeOnSurface(topoid, *surface, {onA.record->getUV(), onA.position},
                              {onB.record->getUV(), onB.position}, mid));
    else
        return fail();
    return Status::Ok;
}

Status makeMidMBPointBetween(Topoid topoid, const MBE0& a, const MBE0& b, MBPoint& mid) {
    TS_TRY(makeMidMBPointOnGeometry(topoid, a.getPoint(), b.getPoint(), mid));
    return Status::Ok;
}

Status balanceMidPoint(const Surface& surface, bool simple, const SurfacePoint& a, const SurfacePoint& b,
                       SurfacePoint& mid) {
    for (int step = 0; step < kMaxBalancingSteps && !isAcceptable(a.point, mid.point, b.point); ++step) {
        const double toA = mid.point.distance(a.point);
        const double toB = mid.point.distance(b.point);
        const double sum = toA + toB;
        // Each end is weighted by its own distance, which pulls the guess toward the farther one:
        // distances 3 and 1 give 0.75 of `a` and 0.25 of `b`. The sum is above zero as long as the
        // ends differ.
        const Uv guess{(toA * a.uv.u + toB * b.uv.u) / sum, (toA * a.uv.v + toB * b.uv.v) / sum};
        if (simple) {
            mid.uv = guess;
            TS_TRY(surface.evaluate(guess, mid.point));
        } else {
            const Point3& farther = toA > toB ? a.point : b.point;
            // Rescales the distance from the farther end to half the sum: for 3 and 1 the factor
            // is 4 / 6, which turns 3 into 2.
            const Point3 target = farther + (mid.point - farther) * (sum / (2.0 * std::max(toA, toB)));
            TS_TRY(surface.project(guess, target, mid));
        }
    }
    // Running out of steps is no failure, so the caller must test the result again.
    return Status::Ok;
}

} // namespace tessara::mesher
