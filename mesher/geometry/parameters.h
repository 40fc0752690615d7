// The values in which curves and surfaces are addressed, and the marks for a projection without a start.
#pragma once

#include "interfaces/host_geometry.h"
#include "mesher/nurbs/parameters.h"

namespace tessara::mesher {

/// Given to a projection in place of a start value when the caller has none.
inline constexpr double noStartParameter = kNoStart;
inline constexpr Uv kNoStartUv{noStartParameter, noStartParameter};

} // namespace tessara::mesher
