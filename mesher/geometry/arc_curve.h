#pragma once

#include "mesher/geometry/circular_curve.h"

namespace tessara::mesher {

class ArcData : public GeomDataInterface {
public:
    virtual Point3 centre() const = 0;
    virtual double radius() const = 0;
    virtual Vector3 normal() const = 0;
    virtual Point3 startPoint() const = 0;
    virtual Point3 endPoint() const = 0;
};

/// A part of a circle; the parameter is the arc length from its start.
class ArcCurve final : public CircularCurve, public ArcData {
public:
    ArcCurve() : CircularCurve(ClassId::ArcCurve) {}

    /// The arc from `start` to `end`, counter-clockwise about `normal`.
    Status setUp(const Point3& centre, double radius, const Point3& start, const Point3& end, const Vector3& normal);
    bool define(const Point3& centre, double radius, const Point3& start, const Point3& end, const Vector3& normal);

    Status init(const QelEntity& edge) override;
    Interval range() const override { return {0.0, length()}; }
    using CircularCurve::evaluate;
    using CircularCurve::project;
    Status evaluate(double t, Point3& point) const override;
    Status project(const Point3& target, double guess, CurvePoint& nearest) const override;
    Box box() const override;
    GeomType geomType() const override { return GeomType::Arc; }
    std::unique_ptr<Curve> clone() const override { return std::make_unique<ArcCurve>(*this); }

    bool save(TSArchive& archive) const override;
    bool restore(TSArchive& archive, int version) override;
    int list(PrintFunction print) const override;

    Point3 centre() const override { return CircularCurve::centre(); }
    double radius() const override { return CircularCurve::radius(); }
    Vector3 normal() const override { return CircularCurve::normal(); }
    Point3 startPoint() const override { return pointAtAngle(0.0); }
    Point3 endPoint() const override { return pointAtAngle(sweep_); }

private:
    /// The angle in [0, sweep] of the arc's point nearest to `target`.
    double nearestAngle(const Point3& target) const;
    bool sharesMiddleWith(const QelCurveGeom& hostCurve) const;

    double sweep_ = 0.0; ///< radians from start to end, less than a full turn
};

} // namespace tessara::mesher
