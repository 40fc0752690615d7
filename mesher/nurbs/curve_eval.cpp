/*
 * Implements the CurveEval interface by passing calls on to the kernel functions and turning their
 * failure codes into empty results. prepare has to come before the operations that measure or
 * evaluate, because they take the segment form it returns. The evaluator holds no data, so the
 * caller keeps that form and passes it in with each call.
 */
#include "mesher/nurbs/curve_eval.h"

#include "mesher/nurbs/curve_clamp.h"
#include "mesher/nurbs/curve_evaluation.h"

namespace tessara::mesher {
namespace {

class NurbsCurveEval final : public CurveEval {
public:
    std::size_t workSize(const ControlCurve& curve) const override { return nurbsCurveWorkSizes(curve).segmentLength; }

    std::optional<SegmentCurve> prepare(const ControlCurve& curve, double knotTol) const override {
        if (!curve.needsClamping || curve.knots.values.empty())
            return nurbsCurveToSegments(curve, knotTol);
        // The callers rely on the range from the first knot to the last, so a curve defined on less is refused.
        ControlCurve clamped = curve;
        // Clamping alters its argument, hence the copy. With order 4 and knots 0, 1, ..., 7 the
        // domain is [3, 4], so asking for [0, 7] is refused as Unusable.
        if (nurbsCurveClamp(clamped, curve.knots.first(), curve.knots.last(), knotTol) != CurveClampError::None)
            return std::nullopt;
        return nurbsCurveToSegments(clamped, knotTol);
    }

    std::optional<double> arcLength(const SegmentCurve& curve, const NurbsTolerances& tolerances, double t0,
                                    double t1) const override {
        return nurbsCurveArcLength(curve, t0, t1, tolerances);
    }

    double totalLength(const SegmentCurve& curve, const NurbsTolerances& tolerances) const override {
        const auto [first, last] = parameterRange(curve);
        // A degenerate range also comes back as 0, so the result does not tell a failure from a
        // curve of no length.
        return nurbsCurveArcLength(curve, first, last, tolerances).value_or(0.0);
    }

    Interval parameterRange(const SegmentCurve& curve) const override { return rangeOf(curve.breakpoints); }

    std::optional<Point3> pointAt(const SegmentCurve& curve, const NurbsTolerances& tolerances,
                                  double t) const override {
        // For a point alone the side plays no part: an interior breakpoint is answered from the
        // span that ends there.
        const CurveEvaluation evaluation =
            nurbsCurveEvaluate(curve, t, DerivativeRequest::Point, BreakpointSide::Both, tolerances);
        return evaluation.evaluated() ? std::optional(evaluation.result.point) : std::nullopt;
    }

    std::optional<CurvePoint> closestPoint(const SegmentCurve& curve, const NurbsTolerances& tolerances,
                                           const Point3& query, const CurvePoint& start) const override {
        return nurbsCurveClosestPoint(curve, query, start, tolerances);
    }
};

} // namespace

std::unique_ptr<CurveEval> createCurveEval() {
    return std::make_unique<NurbsCurveEval>();
}

void destroyCurveEval(std::unique_ptr<CurveEval>& evaluator) {
    evaluator.reset();
}

} // namespace tessara::mesher
