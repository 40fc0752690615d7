/*
 * Wraps a curve that the host evaluates so that it runs the way its edge does. Setting up finds
 * the direction from the edge, then keeps a few sample points with their parameters. Callers work
 * in this curve's own parameter, which is mirrored on the way to the host and back when the two
 * run against each other. The samples give projections a start, tell whether the curve is closed
 * and supply the box, so sample must succeed before the curve is used.
 */
#include "mesher/geometry/qel_curve.h"

#include "mesher/foundation/allocation_failure.h"
#include "mesher/geometry/host_access.h"

#include <cmath>
#include <new>

namespace tessara::mesher {
namespace {

constexpr int kSampleCount = 5;
constexpr double kClosedGapPerLength = 1e-6;

/// Whether the host's curve runs with its edge; nothing when it ends near neither vertex.
std::optional<bool> runsWithEdge(const QelEntity& edge, const QelCurveGeom& hostCurve) {
    if (!edge.firstDownUse())
        return true;
    const std::optional<EdgeEnds> vertices = edgeEnds(edge);
    const Interval range = hostRange(hostCurve);
    // Scaled by the length so that short and long edges are judged alike.
    const double tolerance = kVertexGapPerLength * hostCurve.length(range.min, range.max);
    // The vertices of a closed or nearly closed edge do not tell its direction.
    if (!vertices || vertices->start.distance(vertices->end) < tolerance)
        return edge.sameSense();
    return runsFromStartToEnd({Point3(hostCurve.point(range.min)), Point3(hostCurve.point(range.max))}, *vertices,
                              tolerance);
}

} // namespace

Status QelCurve::init(const QelEntity& edge) {
    const QelCurveGeom* hostCurve = edge.curveGeom();
    if (!hostCurve)
        return fail();
    const std::optional<bool> withEdge = runsWithEdge(edge, *hostCurve);
    if (!withEdge)
        return fail();
    TS_TRY(sample(*hostCurve, *withEdge, kSampleCount));
    return Status::Ok;
}

Status QelCurve::sample(const QelCurveGeom& hostCurve, bool sense, int count) {
    if (count < 2)
        return fail();
    TS_TRY(reportingAllocation(AllocationMessages::of("CURVE", 0, " Cannot allocate memory for points "), [&] {
        samplePoints_.resize(count);
        sampleParams_.resize(count);
        return Status::Ok;
    }));
    // pointAt reads the host curve and, through mirrored, the sense and the range, so all three
    // have to be in place before the first sample is taken.
    hostCurve_ = &hostCurve;
    setSense(sense);
    range_ = hostRange(hostCurve);
    length_ = hostCurve.length(range_.min, range_.max);

    const double step = range_.span() / (count - 1);
    for (int i = 0; i < count; ++i) {
        const double t = range_.clamp(range_.min + i * step);
        samplePoints_[i] = pointAt(t);
        sampleParams_[i] = static_cast<float>(t);
    }
    if (samplePoints_.front().distance(samplePoints_.back()) < kClosedGapPerLength * length_)
        markClosed();
    return Status::Ok;
}

Point3 QelCurve::pointAt(double t) const {
    return Point3(hostCurve_->point(mirrored(t)));
}

Status QelCurve::lengthBetween(double ta, double tb, double& length) const {
    // Mirroring reverses the order, so the ends are swapped to keep the host's interval ascending.
    // With a range of 2 to 10, the stretch from 3 to 5 becomes 7 to 9.
    length = sense() ? hostCurve_->length(ta, tb) : hostCurve_->length(mirrored(tb), mirrored(ta));
    return Status::Ok;
}

Status QelCurve::evaluate(double t, Point3& point) const {
    point = pointAt(t);
    return Status::Ok;
}

double QelCurve::projectionStart(const Point3& target, double guess) const {
    double start = range_.clamp(guess);
    // Without a guess the samples compete against infinity, so the nearest one wins; a real guess
    // is kept unless a sample lies strictly nearer.
    double best = guess == noStartParameter ? HUGE_VAL : target.squaredDistance(pointAt(start));
    for (std::size_t i = 0; i < samplePoints_.size(); ++i) {
        if (const double distance = target.squaredDistance(samplePoints_[i]); distance < best) {
            best = distance;
            start = sampleParams_[i];
        }
    }

    // Both ends of a closed curve are the same point; the neighbouring samples tell on which side the target lies.
    const float rounded = static_cast<float>(start);
    // Compared as floats because the stored parameters are floats; a double at an end of the range
    // could otherwise differ from its own sample.
    if (isClosed() && (rounded == sampleParams_.front() || rounded == sampleParams_.back())) {
        const bool nearerToLast =
            target.squaredDistance(samplePoints_[samplePoints_.size() - 2]) < target.squaredDistance(samplePoints_[1]);
        return nearerToLast ? sampleParams_.back() : sampleParams_.front();
    }
    return start;
}

Status QelCurve::project(const Point3& target, double guess, CurvePoint& nearest) const {
    // A sample's parameter is a float and may have been rounded past an end of the range.
    const double start = range_.clamp(mirrored(projectionStart(target, guess)));
    const CurvePoint onHost = hostProject(*hostCurve_, target, start);
    nearest = {mirrored(onHost.t), onHost.point};
    return Status::Ok;
}

Box QelCurve::box() const {
    Box bounds;
    bounds.extendByPoints(samplePoints_);
    return bounds;
}

int QelCurve::list(PrintFunction print) const {
    Curve::list(print);
    return print("QelCurve::list\n");
}

} // namespace tessara::mesher
