#pragma once

#include "mesher/nurbs/breakpoints.h"
#include "mesher/nurbs/curve_data.h"
#include "mesher/nurbs/power_basis.h"

#include <array>
#include <optional>

namespace tessara::mesher {

/// A curve point with its first and second derivatives; those not asked for are zero.
struct CurveDerivatives {
    Point3 point;
    Vector3 first;
    Vector3 second;
};

/// Which segment gives the derivatives on an interior breakpoint. `Both` answers with the right one and compares.
enum class BreakpointSide { Both = 0, Right = 1, Left = 2 };

enum class CurveEvalStatus { OutOfRange = -1, Ok = 0, DerivativeJumps = 1, DegenerateRange = 2 };

struct CurveEvaluation {
    CurveEvalStatus status = CurveEvalStatus::Ok;
    CurveDerivatives result{}; ///< Zeros unless evaluated().
    KnotPosition knotPosition = KnotPosition::InsideSpan;
    /// For the point and the two derivatives: false where the sides of a breakpoint were compared and differ.
    std::array<bool, 3> sameValueFlags{true, true, true};
    std::array<bool, 3> sameDirectionFlags{true, true, true};

    bool evaluated() const { return status == CurveEvalStatus::Ok || status == CurveEvalStatus::DerivativeJumps; }
};

CurveEvaluation nurbsCurveEvaluate(const SegmentCurve& curve, double t, DerivativeRequest request, BreakpointSide side,
                                   const NurbsTolerances& tolerances);

/// The length of the part of the curve between t0 and t1, in either order. Nothing when the range is degenerate or the
/// interval lies wholly outside it.
std::optional<double> nurbsCurveArcLength(const SegmentCurve& curve, double t0, double t1,
                                          const NurbsTolerances& tolerances);

} // namespace tessara::mesher
