/*
 * Represents a circular arc by its placement, the angle it sweeps from its start, and its length.
 * setUp derives these, and init calls it for a host edge, a second time with the normal reversed
 * if the first arc misses the middle of the host's curve. Parameters are arc lengths: evaluate
 * divides by the radius to get an angle, and project multiplies by it to return one.
 */
#include "mesher/geometry/arc_curve.h"

#include "mesher/foundation/angles.h"
#include "mesher/geometry/host_access.h"

namespace tessara::mesher {
namespace {

/// In [0, 2 pi).
double angleFromStart(const Bearing& bearing) {
    const double angle = bearing.angle();
    // An end at -pi/2 becomes 3 pi/2: the sweep runs one way round, so that arc covers three
    // quarters of the circle.
    return angle < 0.0 ? angle + kTwoPi : angle;
}

} // namespace

Status ArcCurve::setUp(const Point3& centre, double radius, const Point3& start, const Point3& end,
                       const Vector3& normal) {
    TS_TRY(place(centre, start, normal, radius));
    // The bearing is taken in the placement just made, so place has to come first.
    const std::optional<Bearing> toEnd = bearingOf(end);
    if (!toEnd)
        return fail();
    // Rounding could put an end that is the start a hair before it, a whole turn away.
    sweep_ = start == end ? 0.0 : angleFromStart(*toEnd);
    length_ = sweep_ * radius;
    return Status::Ok;
}

bool ArcCurve::define(const Point3& centre, double radius, const Point3& start, const Point3& end,
                      const Vector3& normal) {
    return setUp(centre, radius, start, end, normal) == Status::Ok;
}

Status ArcCurve::init(const QelEntity& edge) {
    const auto* circle = edge.dataAs<QelCircleData>();
    const QelCurveGeom* hostCurve = edge.curveGeom();
    const std::optional<EdgeEnds> ends = edgeEnds(edge);
    if (!circle || !hostCurve || !ends)
        return fail();

    const Point3 centre(circle->centre());
    const Vector3 normal = Vector3(circle->normal()) * (edge.sameSense() ? 1.0 : -1.0);
    TS_TRY(setUp(centre, circle->radius(), ends->start, ends->end, normal));
    // Two arcs join the vertices; the host's curve settles which is meant.
    if (!sharesMiddleWith(*hostCurve))
        TS_TRY(setUp(centre, circle->radius(), ends->start, ends->end, -normal));
    return Status::Ok;
}

bool ArcCurve::sharesMiddleWith(const QelCurveGeom& hostCurve) const {
    constexpr double kRelativeTolerance = 0.05;
    const Point3 hostMiddle(hostCurve.point(hostRange(hostCurve).middle()));
    // On the wrong arc the host's middle clamps to an end, far from this arc's middle. With radius
    // 1 and a sweep of 3 pi/2 where the host has the other quarter, the gap is about 1.85 against
    // a tolerance of 0.24.
    const double gap = pointAtAngle(nearestAngle(hostMiddle)).distance(pointAtAngle(0.5 * sweep_));
    return gap <= kRelativeTolerance * std::max(radius(), length());
}

Status ArcCurve::evaluate(double t, Point3& point) const {
    point = pointAtAngle(t / radius());
    return Status::Ok;
}

double ArcCurve::nearestAngle(const Point3& target) const {
    const double angle = angleFromStart(bearingOf(target).value_or(Bearing{}));
    // Beyond the end, the nearer end wins, and a tie goes to the start. With a sweep of 90
    // degrees, a target at 300 is 210 past the end but 60 short of the start, so the answer is 0.
    if (angle > sweep_)
        return angle - sweep_ >= kTwoPi - angle ? 0.0 : sweep_;
    return angle;
}

Status ArcCurve::project(const Point3& target, double /*guess*/, CurvePoint& nearest) const {
    const double angle = nearestAngle(target);
    nearest = {angle * radius(), pointAtAngle(angle)};
    return Status::Ok;
}

Box ArcCurve::box() const {
    return Box::fromPoints({startPoint(), endPoint(), pointAtAngle(0.5 * sweep_)});
}

bool ArcCurve::save(TSArchive& archive) const {
    savePlacement(archive);
    archive.writeDouble(sweep_);
    archive.writeDouble(length());
    return !archive.failed();
}

// The length is read back, not recomputed from sweep and radius, so the field order must match
// save.
bool ArcCurve::restore(TSArchive& archive, int version) {
    restorePlacement(archive, version);
    archive.readDouble(sweep_);
    archive.readDouble(length_);
    return !archive.failed();
}

int ArcCurve::list(PrintFunction print) const {
    PersistentCurve::list(print);
    return print("ArcCurve::list\n");
}

} // namespace tessara::mesher
