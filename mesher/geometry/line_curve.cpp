#include "mesher/geometry/line_curve.h"

#include "mesher/geometry/archive_values.h"
#include "mesher/geometry/host_access.h"

namespace tessara::mesher {

void LineCurve::setFromEndPoints(const Point3& start, const Point3& end) {
    start_ = start;
    end_ = end;
    direction_ = end - start;
    length_ = direction_.length();
}

void LineCurve::setFromPointAndDirection(const Point3& point, const Vector3& direction) {
    start_ = point;
    end_ = point + direction;
    direction_ = direction;
    length_ = direction.length();
}

bool LineCurve::defineFromEndPoints(const Point3& start, const Point3& end) {
    setFromEndPoints(start, end);
    return true;
}

bool LineCurve::defineFromPointAndDirection(const Point3& point, const Vector3& direction) {
    setFromPointAndDirection(point, direction);
    return true;
}

Status LineCurve::init(const QelEntity& edge) {
    const std::optional<EdgeEnds> ends = edgeEnds(edge);
    if (!ends)
        return fail();
    setFromEndPoints(ends->start, ends->end);
    return Status::Ok;
}

Status LineCurve::lengthBetween(double ta, double tb, double& length) const {
    length = (tb - ta) * length_;
    return Status::Ok;
}

Status LineCurve::evaluate(double t, Point3& point) const {
    point = pointAt(t);
    return Status::Ok;
}

Status LineCurve::project(const Point3& target, double /*guess*/, CurvePoint& nearest) const {
    const double t = length_ == 0.0 ? 0.0 : direction_.dot(target - start_) / (length_ * length_);
    nearest = {t, pointAt(t)};
    return Status::Ok;
}

Box LineCurve::box() const {
    return Box::fromPoints({start_, end_});
}

bool LineCurve::save(TSArchive& archive) const {
    archive.writeDoubleTriple(start_.copyOut());
    archive.writeDoubleTriple(end_.copyOut());
    return !archive.failed();
}

bool LineCurve::restore(TSArchive& archive, int /*version*/) {
    const Point3 start(readTriple(archive));
    const Point3 end(readTriple(archive));
    setFromEndPoints(start, end);
    return !archive.failed();
}

int LineCurve::list(PrintFunction print) const {
    PersistentCurve::list(print);
    return print("LineCurve::list\n");
}

} // namespace tessara::mesher
