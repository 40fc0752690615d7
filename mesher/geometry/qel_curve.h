#pragma once

#include "mesher/geometry/curve.h"

#include <vector>

namespace tessara::mesher {

/// A curve that the host evaluates. It has the host's parameter range; when the host's curve runs against the edge
/// the parameter is mirrored within that range.
class QelCurve final : public Curve {
public:
    /// Takes `hostCurve`, which must outlive this, and keeps `count` (at least 2) evenly spaced points of it.
    Status sample(const QelCurveGeom& hostCurve, bool sense, int count);

    Status init(const QelEntity& edge) override;
    Interval range() const override { return range_; }
    double length() const override { return length_; }
    Status lengthBetween(double ta, double tb, double& length) const override;
    Status evaluate(double t, Point3& point) const override;
    Status project(const Point3& target, double guess, CurvePoint& nearest) const override;
    CurveKind kind() const override { return CurveKind::HostEvaluated; }
    Box box() const override;
    std::unique_ptr<Curve> clone() const override { return std::make_unique<QelCurve>(*this); }

    bool save(TSArchive& /*archive*/) const override { return true; }
    bool restore(TSArchive& /*archive*/, int /*version*/) override { return true; }
    int list(PrintFunction print) const override;

private:
    /// Turns this curve's parameter into the host's, and the host's into this curve's.
    double mirrored(double t) const { return sense() ? t : range_.min + range_.max - t; }
    Point3 pointAt(double t) const;
    double projectionStart(const Point3& target, double guess) const;

    const QelCurveGeom* hostCurve_ = nullptr;
    Interval range_;
    double length_ = 0.0;
    std::vector<Point3> samplePoints_;
    std::vector<float> sampleParams_;
};

} // namespace tessara::mesher
