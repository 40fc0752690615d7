#pragma once

#include "mesher/geometry/geom_object.h"
#include "mesher/nurbs/curve_eval.h"

#include <memory>
#include <optional>
#include <vector>

namespace tessara::mesher {

class NurbsCurveData : public GeomDataInterface {
public:
    /// A number kept for the framework's caller; the mesher does not read it.
    virtual double keptValue() const = 0;
};

/// An edge that the host describes as a NURBS curve; the parameter is the host's, mirrored when the host's curve runs
/// against the edge. Data that the kernel cannot convert are replaced by a cubic through points of the host's curve.
/// Parameters outside the range are clamped into it.
class NurbsCurve final : public PersistentCurve, public NurbsCurveData {
public:
    NurbsCurve() : PersistentCurve(ClassId::NurbsCurve) {}

    using PersistentCurve::evaluate;
    using PersistentCurve::project;
    Status init(const QelEntity& edge) override;
    Status lengthBetween(double ta, double tb, double& length) const override;
    double length() const override { return curveLength_; }
    Interval range() const override { return range_; }
    Status evaluate(double t, Point3& point) const override;
    /// The answer is within 1e-4 of the curve's length from the true one.
    Status project(const Point3& target, double guess, CurvePoint& nearest) const override;
    CurveKind kind() const override { return CurveKind::Nurbs; }
    Box box() const override;
    GeomType geomType() const override { return GeomType::NurbsCurve; }
    std::unique_ptr<Curve> clone() const override { return std::make_unique<NurbsCurve>(*this); }

    // The curve is read from the host anew in every run, so nothing of it is stored.
    bool save(TSArchive&) const override { return true; }
    bool restore(TSArchive&, int) override { return true; }
    int list(PrintFunction) const override { return 0; }

    void setKeptValue(double value) { keptValue_ = value; }
    double keptValue() const override { return keptValue_; }

private:
    /// Where a search may start: a sample, or the caller's guess.
    struct Start {
        double dist2;
        int index;
        CurvePoint at;
    };
    static constexpr int kGuessIndex = -1;

    Status buildFromHostData(const QelEntity& edge);
    Status approximateHostCurve(int initialPointCount, int minSampleCount, const QelEntity& edge);
    /// Converts and samples the curve. A curve that the kernel refuses fails without a report.
    Status prepare(const ControlCurve& curve, int minSampleCount);
    /// Prepares the reversed curve when the prepared one runs against the edge.
    Status orientAlong(const QelEntity& edge, ControlCurve curve, int minSampleCount);
    /// Nothing when the curve does not fit the edge.
    std::optional<bool> runsWithEdge(const QelEntity& edge) const;

    int sampleCount() const { return static_cast<int>(samplePoints_.size()); }
    Start sampleStart(int index, const Point3& target) const;
    Start nearestStart(const Point3& target, const std::optional<Start>& guess) const;
    /// Searches again from near samples that lie on other stretches of the curve than `nearest`.
    Status searchOtherStretches(const Point3& target, const std::optional<Start>& guess, int usedIndex,
                                CurvePoint& nearest) const;
    /// Searches again from the nearest chord between two samples, when that is nearer than `nearest`.
    Status searchNearestChord(const Point3& target, CurvePoint& nearest) const;

    double keptValue_ = 0.0;
    std::vector<Point3> samplePoints_;
    std::vector<float> sampleParams_;
    double sampleStep_ = 0.0;
    Interval range_;
    double curveLength_ = 0.0;
    std::shared_ptr<const CurveEval> evaluator_ = createCurveEval();
    SegmentCurve segments_;
    NurbsTolerances tolerances_;
};

} // namespace tessara::mesher
