/*
 * Sets up a full circle whose parameter seam lies on a chosen start point. Definition by values
 * and initialisation from a host edge both go through `setUp`, which must succeed before points
 * are evaluated, since the parameter is divided by the radius. Evaluation and projection convert
 * between arc length and angle and leave the placing of points to the base class.
 */
#include "mesher/geometry/circle_curve.h"

#include "mesher/foundation/angles.h"
#include "mesher/geometry/cell_queries.h"
#include "mesher/geometry/host_access.h"

namespace tessara::mesher {
namespace {

/// The edge's vertex when it has one, or two that nearly coincide; otherwise the start of the host's circle.
Point3 seamPoint(const QelEntity& edge, const QelCircleData& circle) {
    // For radius 10 the squared gap must be below 0.01, so the two vertices must be less than 0.1
    // apart.
    constexpr double kSquaredGapPerRadius = 0.001;
    const CellList vertices = cellClosure(edge, kVertexDimension);
    if (vertices.size() == 1)
        return vertexPosition(*vertices[0]);
    if (vertices.size() == 2) {
        const Point3 first = vertexPosition(*vertices[0]);
        if (first.squaredDistance(vertexPosition(*vertices[1])) < kSquaredGapPerRadius * circle.radius())
            return first;
    }
    return Point3(circle.startPoint());
}

} // namespace

Status CircleCurve::setUp(const Point3& centre, const Point3& start, double radius, const Vector3& normal) {
    markClosed();
    // Angle 0 is put opposite the start: with the centre at the origin and the start at (2, 0, 0),
    // the x axis points to (-2, 0, 0), and the start is reached at pi and -pi.
    TS_TRY(place(centre, centre - (start - centre), normal, radius));
    length_ = kTwoPi * radius;
    return Status::Ok;
}

bool CircleCurve::define(const Point3& centre, const Point3& start, double radius, const Vector3& normal) {
    keptStartPoint_ = start;
    keptNormal_ = normal;
    return setUp(centre, start, radius, normal) == Status::Ok;
}

Status CircleCurve::init(const QelEntity& edge) {
    const auto* circle = edge.dataAs<QelCircleData>();
    if (!circle)
        return fail();
    // Turning the normal over reverses the counter-clockwise direction, as a reversed edge needs.
    const Vector3 normal = Vector3(circle->normal()) * (edge.sameSense() ? 1.0 : -1.0);
    TS_TRY(setUp(Point3(circle->centre()), seamPoint(edge, *circle), circle->radius(), normal));
    return Status::Ok;
}

Interval CircleCurve::range() const {
    return {-kPi * radius(), kPi * radius()};
}

Status CircleCurve::evaluate(double t, Point3& point) const {
    point = pointAtAngle(wrapAnglePi(t / radius()));
    return Status::Ok;
}

Status CircleCurve::project(const Point3& target, double /*guess*/, CurvePoint& nearest) const {
    // A target on the axis is equally near to every point of the circle, so a default bearing
    // serves there.
    const Bearing bearing = bearingOf(target).value_or(Bearing{});
    nearest = {bearing.angle() * radius(), pointToward(bearing)};
    return Status::Ok;
}

Box CircleCurve::box() const {
    return Box::fromPoints(
        {centre(), pointAtAngle(-kPi), pointAtAngle(-0.5 * kPi), pointAtAngle(0.0), pointAtAngle(0.5 * kPi)});
}

bool CircleCurve::save(TSArchive& archive) const {
    savePlacement(archive);
    archive.writeDouble(length());
    return !archive.failed();
}

bool CircleCurve::restore(TSArchive& archive, int version) {
    restorePlacement(archive, version);
    archive.readDouble(length_);
    return !archive.failed();
}

int CircleCurve::list(PrintFunction print) const {
    PersistentCurve::list(print);
    return print("CircleCurve::list\n");
}

} // namespace tessara::mesher
