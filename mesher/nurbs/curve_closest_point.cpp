/*
 * Finds the curve point nearest to a query by running Newton's method from several starting
 * parameters and keeping the best result. nurbsCurveNewtonStep evaluates the curve and supplies
 * the terms of one step, searchFrom repeats such steps from a single start, and
 * nurbsCurveClosestPoint chooses the starts and compares squared distances. Newton's method can
 * also settle on a merely local minimum, so a single start could miss the nearest point.
 */
#include "mesher/nurbs/curve_closest_point.h"

#include "mesher/nurbs/curve_evaluation.h"
#include "mesher/nurbs/kernel_arrays.h"

#include <algorithm>
#include <cmath>

namespace tessara::mesher {
namespace {

constexpr int kCoefficientsPerStart = 10;
constexpr int kMinStarts = 5;
constexpr int kMaxStarts = 50;
constexpr int kMaxRepeatedSteps = 30;
constexpr double kConvergedStep = 1e-7;
constexpr double kFlatSlope = 0x1p-100;
/// A step that leaves the range by more than this fraction of it has diverged.
constexpr double kRangeMargin = 0.1;

struct Candidate {
    CurvePoint sample;
    double dist2;
    bool converged;
};

/// Where Newton's method leads from t0, or the start itself when it leads nowhere.
std::optional<Candidate> searchFrom(const SegmentCurve& curve, double t0, const Point3& query,
                                    const NurbsTolerances& tolerances) {
    const double first = curve.breakpoints.front();
    const double last = curve.breakpoints.back();
    const double margin = kRangeMargin * (last - first);
    std::optional<Candidate> start;
    double t = t0;
    for (int step = 0; step <= kMaxRepeatedSteps; ++step) {
        const auto terms = nurbsCurveNewtonStep(curve, t, query, tolerances);
        if (!terms)
            return std::nullopt;
        if (!start)
            start = Candidate{{t0, terms->point}, terms->dist2, false};
        if (std::abs(terms->df) < kFlatSlope)
            break;
        const double unclamped = t - terms->f / terms->df;
        // The negated test makes a NaN end the search too. On [0, 1] a step to 1.05 is kept and
        // clamped to 1, while a step to 1.2 is given up.
        if (!(unclamped >= first - margin && unclamped <= last + margin))
            break;
        const double next = std::clamp(unclamped, first, last);
        // At an end of the range the clamp can make next equal to t, so an endpoint counts as
        // converged even if f is not zero there. The returned point was evaluated at t, at most
        // 1e-7 from the parameter stored with it.
        if (std::abs(next - t) <= kConvergedStep)
            return Candidate{{next, terms->point}, terms->dist2, true};
        t = next;
    }
    return start;
}

} // namespace

std::optional<CurveNewtonTerms> nurbsCurveNewtonStep(const SegmentCurve& curve, double t, const Point3& query,
                                                     const NurbsTolerances& tolerances) {
    const DerivativeRequest request = curve.order > 2 ? DerivativeRequest::Second : DerivativeRequest::First;
    const CurveEvaluation evaluation = nurbsCurveEvaluate(curve, t, request, BreakpointSide::Right, tolerances);
    if (!evaluation.evaluated())
        return std::nullopt;
    const auto& [point, first, second] = evaluation.result;
    const Vector3 offset = point - query;
    return CurveNewtonTerms{point, offset.dot(offset), offset.dot(first), first.dot(first) + offset.dot(second)};
}

std::optional<CurvePoint> nurbsCurveClosestPoint(const SegmentCurve& curve, const Point3& query,
                                                 const CurvePoint& start, const NurbsTolerances& tolerances) {
    if (hasDegenerateRange(curve.breakpoints, tolerances.knotTol))
        return std::nullopt;
    const double first = curve.breakpoints.front();
    const double last = curve.breakpoints.back();
    // A curve with 120 coefficients gets 13 starts; one with 8 would get 1 and is raised to 5. The
    // count includes the caller's start, and the minimum keeps starts - 1 from being a zero
    // divisor.
    const int starts =
        std::clamp(static_cast<int>(curve.coefficients.size()) / kCoefficientsPerStart + 1, kMinStarts, kMaxStarts);
    const double gridStep = (last - first) / (starts - 1);
    // On a closed curve a nearer point may lie across the seam, so beating the start proves nothing.
    const double goodEnough = std::max(curve.descriptor.closed ? 0.0 : squaredDistance3(start.point, query),
                                       tolerances.distTol * tolerances.distTol);

    std::optional<Candidate> best;
    for (int i = 0; i < starts; ++i) {
        const double t0 = std::clamp(i == 0 ? start.t : first + (i - 1) * gridStep, first, last);
        const auto found = searchFrom(curve, t0, query, tolerances);
        // A NaN kept as best would never be replaced, since every less-than comparison with it is
        // false.
        if (!found || std::isnan(found->dist2))
            continue;
        if (found->converged && found->dist2 <= goodEnough)
            return found->sample;
        if (!best || found->dist2 < best->dist2)
            best = found;
    }
    return best ? std::optional(best->sample) : std::nullopt;
}

} // namespace tessara::mesher
