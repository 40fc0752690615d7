#pragma once

#include "mesher/nurbs/breakpoints.h"
#include "mesher/nurbs/curve_closest_point.h"
#include "mesher/nurbs/curve_data.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace tessara::mesher {

/// The geometry classes' door to the curve kernel. An evaluator has no state and serves any number of curves. A failure
/// is an empty result; reporting it is left to the caller.
class CurveEval {
public:
    virtual ~CurveEval() = default;

    /// An upper bound of the reals of prepare()'s segment form laid out flat; 0 when the curve has no segment.
    virtual std::size_t workSize(const ControlCurve& curve) const = 0;
    /// Converts the curve to the form that the other operations take.
    virtual std::optional<SegmentCurve> prepare(const ControlCurve& curve, double knotTol) const = 0;
    /// t0 and t1 may come in either order.
    virtual std::optional<double> arcLength(const SegmentCurve& curve, const NurbsTolerances& tolerances, double t0,
                                            double t1) const = 0;
    virtual double totalLength(const SegmentCurve& curve, const NurbsTolerances& tolerances) const = 0;
    virtual Interval parameterRange(const SegmentCurve& curve) const = 0;
    virtual std::optional<Point3> pointAt(const SegmentCurve& curve, const NurbsTolerances& tolerances,
                                          double t) const = 0;
    virtual std::optional<CurvePoint> closestPoint(const SegmentCurve& curve, const NurbsTolerances& tolerances,
                                                   const Point3& query, const CurvePoint& start) const = 0;
};

std::unique_ptr<CurveEval> createCurveEval();
void destroyCurveEval(std::unique_ptr<CurveEval>& evaluator);

} // namespace tessara::mesher
