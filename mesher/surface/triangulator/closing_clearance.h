#pragma once

#include "mesher/surface/triangulator/trial.h"

namespace tessara::mesher::triangulator {

/// The clearance, over the length of the front edge, with which a test asks only whether two things touch.
inline constexpr double kTouchingDistance = 1e-6;

/// Whether no node of `near`, and no mid-side point of its curved edges, lies in the triangle or within `clearance` of
/// it. One that hangs on a corner by an edge shorter than that counts as part of the corner.
bool closingTriangleClear(const EdgeFrame& frame, const Proposal& triangle, const Surroundings& near, double clearance);

/// The same against the front as it is around the triangle.
Status checkClosingTriangle(const Front& front, const EdgeFrame& frame, const Proposal& triangle, double clearance,
                            bool& clear);

} // namespace tessara::mesher::triangulator
