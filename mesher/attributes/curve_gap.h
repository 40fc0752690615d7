#pragma once

#include "mesher/foundation/status.h"
#include "mesher/geometry/curve.h"

namespace tessara::mesher {

/// The largest squared distance to `other` from four points of `sampled` that lie a fifth of its parameter range
/// apart. The first lies `firstFifth` fifths from the start.
Status sampledSquaredGap(const Curve& sampled, int firstFifth, const Curve& other, double& largest);

} // namespace tessara::mesher
