#pragma once

#include "mesher/foundation/status.h"
#include "mesher/nurbs/curve_data.h"
#include "mesher/nurbs/parameters.h"

#include <span>

namespace tessara::mesher {

/// The non-rational cubic B-spline that passes through every sample at the sample's parameter and has the given unit
/// tangents at its ends. It takes at least three samples, with increasing parameters.
Status interpolateCubic(std::span<const CurvePoint> samples, const Vector3& startTangent, const Vector3& endTangent,
                        ControlCurve& cubic);

} // namespace tessara::mesher
