#pragma once

#include "mesher/nurbs/curve_data.h"

#include <optional>

namespace tessara::mesher {

enum class [[nodiscard]] CurveClampError{
    None = 0,
    Unusable = 1, ///< checkCurveClamp refuses the knots or the interval.
    InsertStart = 2, InsertEnd = 3, TrimStart = 4, TrimEnd = 5,
};

/// Which ends are open. Nothing when the knots are faulty or [a, b] reaches outside the curve's domain.
std::optional<ClampState> checkCurveClamp(const ControlCurve& curve, double a, double b, double knotTol);

/// Cuts the curve before a (after b), which must be a knot of multiplicity order - 1 or the clamped end.
[[nodiscard]] bool trimCurveStart(ControlCurve& curve, double a, double knotTol);
[[nodiscard]] bool trimCurveEnd(ControlCurve& curve, double b, double knotTol);

/// Restricts a curve with an open end to [a, b] and clamps it there. A curve that is clamped already stays whole,
/// whatever the interval. After an error the curve must not be used.
CurveClampError nurbsCurveClamp(ControlCurve& curve, double a, double b, double knotTol);

} // namespace tessara::mesher
