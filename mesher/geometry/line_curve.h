#pragma once

#include "mesher/geometry/geom_object.h"

namespace tessara::mesher {

class LineData : public GeomDataInterface {
public:
    virtual Point3 startPoint() const = 0;
    virtual Point3 endPoint() const = 0;
};

/// A straight segment; the parameter runs from 0 at its start to 1 at its end.
class LineCurve final : public PersistentCurve, public LineData {
public:
    LineCurve() : PersistentCurve(ClassId::LineCurve) {}

    void setFromEndPoints(const Point3& start, const Point3& end);
    /// The segment ends at `point + direction`.
    void setFromPointAndDirection(const Point3& point, const Vector3& direction);
    bool defineFromEndPoints(const Point3& start, const Point3& end);
    bool defineFromPointAndDirection(const Point3& point, const Vector3& direction);

    Status init(const QelEntity& edge) override;
    Interval range() const override { return {0.0, 1.0}; }
    double length() const override { return length_; }
    Status lengthBetween(double ta, double tb, double& length) const override;
    using PersistentCurve::evaluate;
    using PersistentCurve::project;
    Status evaluate(double t, Point3& point) const override;
    /// The foot of the perpendicular on the whole line, so t may lie outside the range.
    Status project(const Point3& target, double guess, CurvePoint& nearest) const override;
    CurveKind kind() const override { return CurveKind::Line; }
    Box box() const override;
    GeomType geomType() const override { return GeomType::Line; }
    std::unique_ptr<Curve> clone() const override { return std::make_unique<LineCurve>(*this); }

    bool save(TSArchive& archive) const override;
    bool restore(TSArchive& archive, int version) override;
    int list(PrintFunction print) const override;

    Point3 startPoint() const override { return start_; }
    Point3 endPoint() const override { return end_; }

private:
    Point3 pointAt(double t) const { return start_ + direction_ * t; }

    Point3 start_;
    Point3 end_;
    Vector3 direction_; ///< from start to end
    double length_ = 0.0;
};

} // namespace tessara::mesher
