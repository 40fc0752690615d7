#pragma once

#include "mesher/geometry/coord_system.h"
#include "mesher/geometry/geom_object.h"

namespace tessara::mesher {

/// What arcs and full circles share. They turn counter-clockwise about their normal, and their parameter is the arc
/// length from the x axis of their frame.
class CircularCurve : public PersistentCurve {
public:
    Point3 centre() const { return frame_.origin(); }
    double radius() const { return radius_; }
    /// Has unit length.
    Vector3 normal() const { return frame_.zAxis(); }

    double length() const final { return length_; }
    Status lengthBetween(double ta, double tb, double& length) const final;
    CurveKind kind() const final { return CurveKind::Circle; }

protected:
    using PersistentCurve::PersistentCurve;

    /// `atAngleZero` gives only the direction of the frame's x axis.
    Status place(const Point3& centre, const Point3& atAngleZero, const Vector3& normal, double radius);
    Point3 pointAtAngle(double angle) const;
    Point3 pointToward(const Bearing& bearing) const;
    std::optional<Bearing> bearingOf(const Point3& point) const { return bearingAboutZ(frame_.toLocal(point)); }

    /// The stored fields that both classes begin with: flags, frame and radius.
    void savePlacement(TSArchive& archive) const;
    void restorePlacement(TSArchive& archive, int version);

    double length_ = 0.0;

private:
    CoordSystem frame_;
    double radius_ = 0.0;
};

} // namespace tessara::mesher
