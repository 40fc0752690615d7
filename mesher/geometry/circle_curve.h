#pragma once

#include "mesher/geometry/circular_curve.h"

namespace tessara::mesher {

class CircleData : public GeomDataInterface {
public:
    virtual Point3 centre() const = 0;
    virtual double radius() const = 0;
    /// The normal and the start point as they were given to `define`; zero before that.
    virtual Vector3 keptNormal() const = 0;
    virtual Point3 keptStartPoint() const = 0;
};

/// A full circle. The parameter runs from -pi r to pi r: both ends lie on the start point, and 0 opposite it.
class CircleCurve final : public CircularCurve, public CircleData {
public:
    CircleCurve() : CircularCurve(ClassId::CircleCurve) {}

    Status setUp(const Point3& centre, const Point3& start, double radius, const Vector3& normal);
    bool define(const Point3& centre, const Point3& start, double radius, const Vector3& normal);

    Status init(const QelEntity& edge) override;
    Interval range() const override;
    using CircularCurve::evaluate;
    using CircularCurve::project;
    Status evaluate(double t, Point3& point) const override;
    Status project(const Point3& target, double guess, CurvePoint& nearest) const override;
    Box box() const override;
    GeomType geomType() const override { return GeomType::Circle; }
    std::unique_ptr<Curve> clone() const override { return std::make_unique<CircleCurve>(*this); }

    bool save(TSArchive& archive) const override;
    bool restore(TSArchive& archive, int version) override;
    int list(PrintFunction print) const override;

    Point3 centre() const override { return CircularCurve::centre(); }
    double radius() const override { return CircularCurve::radius(); }
    Vector3 keptNormal() const override { return keptNormal_; }
    Point3 keptStartPoint() const override { return keptStartPoint_; }

private:
    Point3 keptStartPoint_;
    Vector3 keptNormal_;
};

} // namespace tessara::mesher
