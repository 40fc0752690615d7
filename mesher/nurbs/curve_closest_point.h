#pragma once

#include "mesher/nurbs/breakpoints.h"
#include "mesher/nurbs/curve_data.h"

#include <optional>

namespace tessara::mesher {

/// With D = C(t) - query: Newton's method looks for a root of f.
struct CurveNewtonTerms {
    Point3 point;
    double dist2; ///< D . D
    double f;     ///< D . C'
    double df;    ///< C' . C' + D . C''
};

/// Nothing when the curve cannot be evaluated at t. On a breakpoint the right-hand derivatives count.
std::optional<CurveNewtonTerms> nurbsCurveNewtonStep(const SegmentCurve& curve, double t, const Point3& query,
                                                     const NurbsTolerances& tolerances);

/// The nearest point that Newton's method finds from `start` and from a grid of further starts. The search ends early
/// within distTol of the query and, on an open curve, at the first answer that is as near as the start's point.
std::optional<CurvePoint> nurbsCurveClosestPoint(const SegmentCurve& curve, const Point3& query,
                                                 const CurvePoint& start, const NurbsTolerances& tolerances);

} // namespace tessara::mesher
