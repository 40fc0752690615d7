#pragma once

#include "mesher/nurbs/surf_data.h"

#include <optional>

namespace tessara::mesher {

enum class [[nodiscard]] SurfClampError{
    None = 0,
    UnusableU = 1, ///< checkSurfClamp refuses the knots or the range.
    UnusableV = 2,  InsertUStart = 3, InsertUEnd = 4, InsertVStart = 5, InsertVEnd = 6,
    TrimUStart = 7, TrimVStart = 8,   TrimUEnd = 9,   TrimVEnd = 10,
};

/// Which ends of one direction are open. Nothing when its knots are faulty or `range` does not cover its whole domain
/// (unlike a curve, a surface is never clamped to a part of its domain).
std::optional<ClampState> checkSurfClamp(const ControlSurf& surf, SurfDirection direction, Interval range,
                                         double knotTol);

/// Cuts the surface before (after) `value`, which must be a knot of multiplicity order - 1 or the clamped end.
[[nodiscard]] bool trimSurfStart(ControlSurf& surf, SurfDirection direction, double value, double knotTol);
[[nodiscard]] bool trimSurfEnd(ControlSurf& surf, SurfDirection direction, double value, double knotTol);

/// Clamps a surface with an open end to the rectangle u x v. After an error the surface must not be used.
SurfClampError nurbsSurfClamp(ControlSurf& surf, Interval u, Interval v, double knotTol);

} // namespace tessara::mesher
