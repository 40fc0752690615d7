/*
 * Cuts a piece out of a kernel spline and recasts it with clamped ends and knots from 0 to 1. The
 * curve and surface versions take the same steps: copy the source as a spline, choose the cut,
 * segment, check the form, rescale the knots, then compare points with the source. A failure at
 * any step, a kernel exception included, gives a null handle, and the source itself is left
 * unchanged.
 */
#include "host/model/kernel/clamped_spline.h"

#include <GeomConvert.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Standard_Failure.hxx>

namespace tessara::host {
namespace {

constexpr int kHighestDegree = 14;
constexpr double kRelativeTolerance = 1e-6;
constexpr double kProbes[] = {0, 0.37, 1};

/// `span` within the knots' range, with an end that all but meets a knot moved onto it: a cut just beside a knot
/// would leave a piece too short to evaluate.
Span cutFor(Span span, const TColStd_Array1OfReal& knots, bool isPeriodic) {
    const Span whole{knots.First(), knots.Last()};
    // A periodic span may start anywhere but covers one period at most; any other is held within
    // the knots.
    if (isPeriodic)
        span.last = std::min(span.last, span.first + whole.width());
    else
        span = {whole.clamp(span.first), whole.clamp(span.last)};
    const double reach = kRelativeTolerance * span.width();
    for (double* end : {&span.first, &span.last})
        for (const double knot : knots) {
            // The remainder finds the knot's nearest repeat. With period 10, knot 2 and an end at
            // 12.000001, the gap is -0.000001, so the end moves to 12 and not back to 2.
            const double gap = isPeriodic ? std::remainder(knot - *end, whole.width()) : knot - *end;
            if (std::abs(gap) <= reach)
                *end = isPeriodic ? *end + gap : knot;
        }
    return span;
}

// Knots 2, 3 and 6 become 0, 0.25 and 1. The even scaling keeps the shape, and fraction t of the
// result matches fraction t of the cut.
TColStd_Array1OfReal fromZeroToOne(const TColStd_Array1OfReal& knots) {
    TColStd_Array1OfReal mapped(knots.Lower(), knots.Upper());
    for (int i = knots.Lower(); i <= knots.Upper(); ++i)
        mapped(i) = (knots(i) - knots.First()) / (knots.Last() - knots.First());
    return mapped;
}

// A cubic, for example, needs multiplicity 4 at both ends; inner knots are not looked at.
bool isClamped(const TColStd_Array1OfInteger& multiplicities, int degree) {
    return degree <= kHighestDegree && multiplicities.First() == degree + 1 && multiplicities.Last() == degree + 1;
}

// Null for a curve that is neither Bezier nor B-spline. The copy matters, because the caller goes
// on to cut and rescale it.
Handle(Geom_BSplineCurve) copyAsSpline(const Handle(Geom_Curve) & curve) {
    if (curve->IsKind(STANDARD_TYPE(Geom_BezierCurve)))
        return GeomConvert::CurveToBSplineCurve(curve);
    return Handle(Geom_BSplineCurve)::DownCast(curve->Copy());
}

Handle(Geom_BSplineSurface) copyAsSpline(const Handle(Geom_Surface) & surface) {
    if (surface->IsKind(STANDARD_TYPE(Geom_BezierSurface)))
        return GeomConvert::SurfaceToBSplineSurface(surface);
    return Handle(Geom_BSplineSurface)::DownCast(surface->Copy());
}

} // namespace

// Cutting a periodic spline is delicate, so each result is compared with its source. A piece that the kernel
// cannot cut is still served, only through the slower host-evaluated classes.

Handle(Geom_BSplineCurve) clampedSpline(const Handle(Geom_Curve) & curve, const Span& range) try {
    Handle(Geom_BSplineCurve) spline = copyAsSpline(curve);
    if (!spline)
        return {};
    const Span cut = cutFor(range, spline->Knots(), spline->IsPeriodic());
    spline->Segment(cut.first, cut.last);
    if (spline->IsPeriodic() || !isClamped(spline->Multiplicities(), spline->Degree()))
        return {};
    spline->SetKnots(fromZeroToOne(spline->Knots()));

    const double tolerance = kRelativeTolerance * spline->Value(0).Distance(spline->Value(0.5));
    // Written as a negated <= so that a distance that is not a number also fails.
    for (const double t : kProbes)
        if (!(spline->Value(t).Distance(curve->Value(cut.at(t))) <= tolerance))
            return {};
    return spline;
} catch (const Standard_Failure&) {
    return {};
}

Handle(Geom_BSplineSurface) clampedSpline(const Handle(Geom_Surface) & surface, const ParameterBox& box) try {
    Handle(Geom_BSplineSurface) spline = copyAsSpline(surface);
    if (!spline)
        return {};
    const ParameterBox cut{cutFor(box.u, spline->UKnots(), spline->IsUPeriodic()),
                           cutFor(box.v, spline->VKnots(), spline->IsVPeriodic())};
    spline->Segment(cut.u.first, cut.u.last, cut.v.first, cut.v.last);
    // Both directions must pass, since one unclamped direction is enough to rule the surface out.
    if (spline->IsUPeriodic() || spline->IsVPeriodic() || !isClamped(spline->UMultiplicities(), spline->UDegree()) ||
        !isClamped(spline->VMultiplicities(), spline->VDegree()))
        return {};
    spline->SetUKnots(fromZeroToOne(spline->UKnots()));
    spline->SetVKnots(fromZeroToOne(spline->VKnots()));

    const double tolerance = kRelativeTolerance * spline->Value(0, 0).Distance(spline->Value(0.5, 0.5));
    // Nine points, the corners among them, each set against the source at the same fractions of
    // the cut.
    for (const double u : kProbes)
        for (const double v : kProbes)
            if (!(spline->Value(u, v).Distance(surface->Value(cut.u.at(u), cut.v.at(v))) <= tolerance))
                return {};
    return spline;
} catch (const Standard_Failure&) {
    return {};
}

} // namespace tessara::host
