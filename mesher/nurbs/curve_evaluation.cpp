/*
 * Evaluates a segment curve and its derivatives at a parameter and measures arc length.
 * nurbsCurveEvaluate locates the span; evaluateSegment maps t to the local parameter, picks a
 * kernel by rationality and position, and scales the derivatives back to t. On an interior
 * breakpoint the derivatives of the two neighbouring spans may disagree, so the requested side
 * decides which span answers and whether they are compared. nurbsCurveArcLength integrates the
 * length of the first derivative, reusing evaluateSegment span by span.
 */
#include "mesher/nurbs/curve_evaluation.h"

#include "mesher/nurbs/gauss_legendre.h"

#include <algorithm>
#include <cmath>

namespace tessara::mesher {
namespace {

constexpr int kMaxQuadratureParts = 16;
constexpr double kRationalQuadratureFactor = 1.5;

template <bool Rational, Local At, int Derivatives>
CurveDerivatives evaluatePolynomial(std::span<const Homogeneous> coefficients, double u) {
    const auto h = Horner<At, Derivatives>::of(coefficients, u);
    Vector3 point = h.value().xyz();
    Vector3 first = h.first().xyz();
    Vector3 second = h.second().xyz();
    if constexpr (Rational) {
        // The quotient rule: each derivative of w C is solved for its highest derivative of C.
        const double inverseWeight = 1.0 / h.value().w;
        // The order matters: first uses the point already divided by the weight, and second uses
        // both the finished point and the finished first derivative.
        point = point * inverseWeight;
        if constexpr (Derivatives >= 1)
            first = (first - point * h.first().w) * inverseWeight;
        if constexpr (Derivatives >= 2)
            second = (second - point * h.second().w - first * (2.0 * h.first().w)) * inverseWeight;
    }
    return {asPoint3(point), first, second};
}

/// Derivatives are with respect to the local parameter u.
template <bool Rational, Local At>
CurveDerivatives segmentKernel(std::span<const Homogeneous> coefficients, double u, DerivativeRequest request) {
    if (request == DerivativeRequest::Point)
        return evaluatePolynomial<Rational, At, 0>(coefficients, u);
    if (request == DerivativeRequest::First)
        return evaluatePolynomial<Rational, At, 1>(coefficients, u);
    return evaluatePolynomial<Rational, At, 2>(coefficients, u);
}

using SegmentKernel = CurveDerivatives (*)(std::span<const Homogeneous>, double, DerivativeRequest);

constexpr SegmentKernel curveSegStart = segmentKernel<false, Local::Zero>;
constexpr SegmentKernel curveSegEnd = segmentKernel<false, Local::One>;
constexpr SegmentKernel curveSegInterior = segmentKernel<false, Local::General>;
constexpr SegmentKernel ratCurveSegStart = segmentKernel<true, Local::Zero>;
constexpr SegmentKernel ratCurveSegEnd = segmentKernel<true, Local::One>;
constexpr SegmentKernel ratCurveSegInterior = segmentKernel<true, Local::General>;

/// By rationality and Local.
constexpr SegmentKernel kSegmentKernels[2][3] = {{curveSegStart, curveSegEnd, curveSegInterior},
                                                 {ratCurveSegStart, ratCurveSegEnd, ratCurveSegInterior}};

CurveDerivatives evaluateSegment(const SegmentCurve& curve, int segment, Local at, double t,
                                 DerivativeRequest request) {
    const double start = curve.breakpoints[segment];
    // On the span [2, 4] scale is 0.5, so t = 3 maps to 0.5. By the chain rule the first
    // derivative is then multiplied by 0.5 and the second by 0.25.
    const double scale = 1.0 / (curve.breakpoints[segment + 1] - start);
    const SegmentKernel kernel = kSegmentKernels[curve.descriptor.rational][static_cast<int>(at)];
    const CurveDerivatives local = kernel(curve.segment(segment), (t - start) * scale, request);
    return {local.point, local.first * scale, local.second * (scale * scale)};
}

// The flags at index 0 stay true, since only derivatives are compared. If just the first
// derivative was requested, both second ones are zero and compare as equal. The result remains the
// right-hand one even when a jump is reported.
void compareSides(const CurveDerivatives& left, double compareTol, CurveEvaluation& right) {
    const std::array comparisons{nurbsCompareVectors(left.first, right.result.first, compareTol),
                                 nurbsCompareVectors(left.second, right.result.second, compareTol)};
    for (std::size_t i = 0; i < comparisons.size(); ++i) {
        right.sameValueFlags[i + 1] = comparisons[i].sameValue;
        right.sameDirectionFlags[i + 1] = comparisons[i].sameDirection;
        if (!comparisons[i].sameValue)
            right.status = CurveEvalStatus::DerivativeJumps;
    }
}

int quadratureParts(const SegmentCurve& curve) {
    // A curve of order 4 gets 5 parts; when it is rational, 1.5 * 5 = 7.5 rounds to 8. A rational
    // curve of order 10 would get 17 and is held to 16.
    const double parts = (curve.descriptor.rational ? kRationalQuadratureFactor : 1.0) * (curve.order + 1);
    return std::min(static_cast<int>(std::lround(parts)), kMaxQuadratureParts);
}

} // namespace

CurveEvaluation nurbsCurveEvaluate(const SegmentCurve& curve, double t, DerivativeRequest request, BreakpointSide side,
                                   const NurbsTolerances& tolerances) {
    if (hasDegenerateRange(curve.breakpoints, tolerances.knotTol))
        return {.status = CurveEvalStatus::DegenerateRange};
    const auto location = locateParameter(curve.breakpoints, t, tolerances.knotTol);
    if (!location)
        return {.status = CurveEvalStatus::OutOfRange};

    const auto [position, segment] = *location;
    CurveEvaluation evaluation{.knotPosition = position};
    // locateParameter names the span that ends at an interior breakpoint, so this branch also
    // serves the left side.
    if (position != KnotPosition::Interior || request == DerivativeRequest::Point || side == BreakpointSide::Left) {
        evaluation.result = evaluateSegment(curve, segment, location->local(), t, request);
        return evaluation;
    }
    // An interior breakpoint is never the last one, so a span after it exists, and t lies at that
    // span's start.
    evaluation.result = evaluateSegment(curve, segment + 1, Local::Zero, t, request);
    if (side == BreakpointSide::Both)
        compareSides(evaluateSegment(curve, segment, Local::One, t, request), tolerances.compareTol, evaluation);
    return evaluation;
}

std::optional<double> nurbsCurveArcLength(const SegmentCurve& curve, double t0, double t1,
                                          const NurbsTolerances& tolerances) {
    const std::vector<double>& breakpoints = curve.breakpoints;
    if (hasDegenerateRange(breakpoints, tolerances.knotTol))
        return std::nullopt;
    const double lo = std::max(std::min(t0, t1), breakpoints.front());
    const double hi = std::min(std::max(t0, t1), breakpoints.back());
    // With the range [0, 1] and the interval [5, 6], lo is 5 and hi is 1, so nothing is returned.
    // An interval that only touches the range gives length 0.
    if (!(lo <= hi))
        return std::nullopt;

    // Segment by segment, so that no quadrature rule straddles a kink.
    const int parts = quadratureParts(curve);
    double length = 0.0;
    // With breakpoints 0, 1, 2 a lo of 1 selects span 1, which starts there. A lo of 2 gives index
    // 2, which is no span, but hi is then 2 as well and the loop does not run.
    auto segment = static_cast<int>(std::ranges::upper_bound(breakpoints, lo) - breakpoints.begin()) - 1;
    for (; breakpoints[segment] < hi; ++segment) {
        // The derivative is taken by t, not by the local parameter, so integrating its length over
        // t needs no further scaling.
        const auto speed = [&](double t) {
            return evaluateSegment(curve, segment, Local::General, t, DerivativeRequest::First).first.length();
        };
        length +=
            integrateGauss3(std::max(lo, breakpoints[segment]), std::min(hi, breakpoints[segment + 1]), parts, speed);
    }
    return length;
}

} // namespace tessara::mesher
