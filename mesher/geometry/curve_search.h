// Finding the curve parameter that lies at a given arc length.
#pragma once

#include "mesher/geometry/curve.h"

namespace tessara::mesher {

/// A stretch of a curve that fractions of arc length refer to: 0 at `range.min`, 1 at `range.max`.
struct MeasuredSpan {
    Interval range;
    double length = 0.0; ///< arc length over `range`
    double parameterTolerance = 0.0;
};

/// A place on a span whose fraction and parameter are both known.
struct SpanStation {
    double fraction = 0.0;
    double t = 0.0;
};

/// The parameter `t` in the span's range at `fraction` of its length, measured onward from `from`. It is right to
/// 1e-10 of the length when the search converges and the best one tried otherwise; the search fails only when the curve
/// gives no finite length at all.
Status searchCurveParameter(const Curve& curve, const MeasuredSpan& span, SpanStation from, double fraction, double& t);

} // namespace tessara::mesher
