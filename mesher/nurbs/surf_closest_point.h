#pragma once

#include "mesher/nurbs/surf_newton.h"

#include <optional>

namespace tessara::mesher {

/// The nearest point that Newton searches from the starts of `startMode` find; nothing when none converges. `start` is
/// not read in Grid mode. A query within distTol of a collapsed side is answered with the query itself as the point.
std::optional<SurfacePoint> nurbsSurfClosestPoint(const PatchSurf& surf, const Point3& query, const SurfacePoint& start,
                                                  StartMode startMode, const NurbsTolerances& tolerances);

} // namespace tessara::mesher
