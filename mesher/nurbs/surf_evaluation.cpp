/*
 * Evaluates a surface stored as patches at one parameter pair, and on interior knot lines checks
 * whether the derivatives of the patches that meet there agree. Each parameter is located in its
 * breakpoints and turned into a local one, a kernel evaluates the patch, and the derivatives are
 * scaled back to the surface's own parameters. When derivatives are requested on a knot line, the
 * further patches are evaluated too; each replaces the result and is compared with the first
 * patch.
 */
#include "mesher/nurbs/surf_evaluation.h"

namespace tessara::mesher {
namespace {

// Entry i belongs to entry i + 1 of the flag arrays, whose entry 0 stands for the point and is not
// compared here. So suv, at 4, sets flag 5.
constexpr std::array kDerivatives{&SurfaceDerivatives::su, &SurfaceDerivatives::sv, &SurfaceDerivatives::suu,
                                  &SurfaceDerivatives::svv, &SurfaceDerivatives::suv};

/// A parameter as one of the spans that touch it sees it.
struct SpanPoint {
    int span;
    Local at;
    double local;
    double scale; ///< d local / d parameter
};

/// Side 0 is the located span; side 1 is the span that starts on the interior breakpoint where that one ends.
SpanPoint spanPoint(std::span<const double> breakpoints, double t, const SpanLocation& location, int side) {
    // Side 1 needs a span after the located one, so it may be requested only at an interior
    // breakpoint.
    const int span = location.span + side;
    const double scale = 1.0 / (breakpoints[span + 1] - breakpoints[span]);
    // Between breakpoints 2 and 6, t = 5 gives scale 0.25 and local 0.75.
    return {span, side == 0 ? location.local() : Local::Zero, (t - breakpoints[span]) * scale, scale};
}

SurfaceDerivatives evaluatePatch(const PatchSurf& surf, const SpanPoint& u, const SpanPoint& v,
                                 DerivativeRequest request) {
    const PatchKernel kernel = patchKernel(surf.descriptor.rational, u.at, v.at);
    SurfaceDerivatives d = kernel(surf.patch(u.span, v.span), u.local, v.local, request);
    if (request >= DerivativeRequest::First) {
        // Chain rule: the kernel differentiates by the local parameters. Without the scaling,
        // patches over spans of different length would seem to disagree. A scale of 0.25
        // multiplies su by 0.25 and suu by 0.0625.
        d.su = d.su * u.scale;
        d.sv = d.sv * v.scale;
    }
    if (request == DerivativeRequest::Second) {
        d.suu = d.suu * (u.scale * u.scale);
        d.svv = d.svv * (v.scale * v.scale);
        d.suv = d.suv * (u.scale * v.scale);
    }
    return d;
}

/// Takes the values of a further patch at the same point. The flags of a derivative keep its first disagreement.
void takeNeighbour(const SurfaceDerivatives& first, const SurfaceDerivatives& neighbour, double compareTol,
                   SurfEvaluation& evaluation) {
    evaluation.result = neighbour;
    for (std::size_t i = 0; i < kDerivatives.size(); ++i) {
        if (!evaluation.sameValueFlags[i + 1])
            continue;
        const auto comparison = nurbsCompareVectors(first.*kDerivatives[i], neighbour.*kDerivatives[i], compareTol);
        evaluation.sameValueFlags[i + 1] = comparison.sameValue;
        evaluation.sameDirectionFlags[i + 1] = comparison.sameDirection;
        if (!comparison.sameValue)
            evaluation.status = SurfEvalStatus::DerivativeJumps;
    }
}

} // namespace

SurfEvaluation nurbsSurfEvaluate(const PatchSurf& surf, double u, double v, DerivativeRequest derivativeRequest,
                                 const NurbsTolerances& tolerances) {
    if (hasDegenerateRange(surf.uBreakpoints, tolerances.knotTol))
        return {.status = SurfEvalStatus::DegenerateU};
    if (hasDegenerateRange(surf.vBreakpoints, tolerances.knotTol))
        return {.status = SurfEvalStatus::DegenerateV};
    const auto atU = locateParameter(surf.uBreakpoints, u, tolerances.knotTol);
    if (!atU)
        return {.status = SurfEvalStatus::UOutOfRange};
    const auto atV = locateParameter(surf.vBreakpoints, v, tolerances.knotTol);
    if (!atV)
        return {.status = SurfEvalStatus::VOutOfRange};

    const auto evaluateSide = [&](int sideU, int sideV) {
        return evaluatePatch(surf, spanPoint(surf.uBreakpoints, u, *atU, sideU),
                             spanPoint(surf.vBreakpoints, v, *atV, sideV), derivativeRequest);
    };
    SurfEvaluation evaluation{
        .result = evaluateSide(0, 0), .uPosition = atU->knotPosition, .vPosition = atV->knotPosition};
    const bool onULine = atU->knotPosition == KnotPosition::Interior;
    const bool onVLine = atV->knotPosition == KnotPosition::Interior;
    if (derivativeRequest == DerivativeRequest::Point || !(onULine || onVLine))
        return evaluation;

    // A copy, since takeNeighbour overwrites evaluation.result while each comparison still needs
    // the first patch. Where two knot lines cross, the patch after both comes last and supplies
    // the result.
    const SurfaceDerivatives first = evaluation.result;
    if (onVLine)
        takeNeighbour(first, evaluateSide(0, 1), tolerances.compareTol, evaluation);
    if (onULine)
        takeNeighbour(first, evaluateSide(1, 0), tolerances.compareTol, evaluation);
    if (onULine && onVLine)
        takeNeighbour(first, evaluateSide(1, 1), tolerances.compareTol, evaluation);
    return evaluation;
}

} // namespace tessara::mesher
