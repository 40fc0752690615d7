/*
 * Cuts a curve in place to a parameter interval [a, b] whose ends become clamped. The knots and
 * the interval are checked first, then both cut values are inserted as repeated knots, and only
 * after that are the knots and control points beyond them removed, because trimming relies on the
 * repeated knots. Each step after the check works on the caller's curve, so a failure midway
 * leaves the earlier steps applied.
 */
#include "mesher/nurbs/curve_clamp.h"

namespace tessara::mesher {

std::optional<ClampState> checkCurveClamp(const ControlCurve& curve, double a, double b, double knotTol) {
    if (checkCurveKnots(curve, knotTol) != KnotFault::None)
        return std::nullopt;
    if (a < curve.knots.domainStart() || b > curve.knots.domainEnd())
        return std::nullopt;
    return clampState(curve.knots, knotTol);
}

bool trimCurveStart(ControlCurve& curve, double a, double knotTol) {
    const auto dropped = trimKnotsStart(curve.knots, a, knotTol);
    if (!dropped || *dropped >= std::ssize(curve.poles))
        return false;
    curve.poles.erase(curve.poles.begin(), curve.poles.begin() + *dropped);
    if (curve.box)
        controlPolygonBox(curve);
    return true;
}

bool trimCurveEnd(ControlCurve& curve, double b, double knotTol) {
    const auto dropped = trimKnotsEnd(curve.knots, b, knotTol);
    if (!dropped || *dropped >= std::ssize(curve.poles))
        return false;
    curve.poles.erase(curve.poles.end() - *dropped, curve.poles.end());
    if (curve.box)
        controlPolygonBox(curve);
    return true;
}

CurveClampError nurbsCurveClamp(ControlCurve& curve, double a, double b, double knotTol) {
    const auto state = checkCurveClamp(curve, a, b, knotTol);
    if (!state)
        return CurveClampError::Unusable;
    if (*state == ClampState::Clamped)
        return CurveClampError::None;

    // For a cubic (order 4) a and b become triple knots, which puts a control point on the curve
    // at each cut; the control points beyond it no longer affect what lies between.
    const int degree = curve.knots.order - 1;
    if (!insertKnot(curve, a, degree, knotTol))
        return CurveClampError::InsertStart;
    if (!insertKnot(curve, b, degree, knotTol))
        return CurveClampError::InsertEnd;
    if (!trimCurveStart(curve, a, knotTol))
        return CurveClampError::TrimStart;
    if (!trimCurveEnd(curve, b, knotTol))
        return CurveClampError::TrimEnd;
    curve.needsClamping = false;
    return CurveClampError::None;
}

} // namespace tessara::mesher
