#include "mesher/geometry/geom_object.h"

namespace tessara::mesher {

// These interfaces carry no status. A failure has left its trail, and the zero that the result started with stays.

Xyz PersistentCurve::evaluate(double t) const {
    Point3 point;
    (void)evaluate(t, point);
    return point.copyOut();
}

Xyz PersistentCurve::project(const Xyz& target, double guess, double& t) const {
    CurvePoint nearest;
    (void)project(Point3(target), guess, nearest);
    t = nearest.t;
    return nearest.point.copyOut();
}

BoxBounds PersistentCurve::boxAsDoubles() const {
    return box().toDoubles();
}

std::array<double, 4> PersistentSurface::range() const {
    const auto [u, v] = parameterRange();
    return {u.min, v.min, u.max, v.max};
}

Xyz PersistentSurface::evaluate(double u, double v) const {
    Point3 point;
    (void)evaluate({u, v}, point);
    return point.copyOut();
}

Xyz PersistentSurface::normal(double u, double v) const {
    Point3 point;
    Vector3 direction;
    (void)evaluateNormal({u, v}, point, direction);
    return direction.copyOut();
}

Xyz PersistentSurface::project(const Xyz& target, Uv start, Uv& found) const {
    SurfacePoint nearest;
    (void)project(start, Point3(target), nearest);
    found = nearest.uv;
    return nearest.point.copyOut();
}

} // namespace tessara::mesher
