/*
 * Places a circle in a local frame and turns angles or bearings into points on it, for the arc and
 * full-circle classes.
 */
#include "mesher/geometry/circular_curve.h"

#include <cmath>

namespace tessara::mesher {

// Negative when `tb` lies before `ta`.
Status CircularCurve::lengthBetween(double ta, double tb, double& length) const {
    length = tb - ta;
    return Status::Ok;
}

// The negated comparison makes a NaN radius fail too. A normal that is zero or parallel to the
// direction of angle 0 also fails.
Status CircularCurve::place(const Point3& centre, const Point3& atAngleZero, const Vector3& normal, double radius) {
    // The parameter is divided by the radius.
    if (!(radius > 0.0))
        return fail();
    TS_TRY(frame_.fromPointAndVector(centre, atAngleZero, normal));
    radius_ = radius;
    return Status::Ok;
}

Point3 CircularCurve::pointAtAngle(double angle) const {
    return pointToward({std::cos(angle), std::sin(angle)});
}

// Working from sine and cosine lets a projected point be placed without first computing its angle.
Point3 CircularCurve::pointToward(const Bearing& bearing) const {
    return frame_.toGlobal({radius_ * bearing.cosine, radius_ * bearing.sine, 0.0});
}

void CircularCurve::savePlacement(TSArchive& archive) const {
    PersistentCurve::save(archive);
    frame_.save(archive);
    archive.writeDouble(radius_);
}

void CircularCurve::restorePlacement(TSArchive& archive, int version) {
    PersistentCurve::restore(archive, version);
    frame_.restore(archive, version);
    archive.readDouble(radius_);
}

} // namespace tessara::mesher
