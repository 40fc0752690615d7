#pragma once

#include "mesher/nurbs/breakpoints.h"
#include "mesher/nurbs/surf_data.h"

namespace tessara::mesher {

/// Where a closest-point search on a surface starts.
enum class StartMode {
    Grid = 0,          ///< From every pair of breakpoints.
    GivenThenGrid = 1, ///< From the given parameters, and from the grid when they lead to nothing better.
    Refine = 2,        ///< From the given parameters only.
};

enum class NewtonError { None = 0, NotConverged = 1, SingularJacobian = 2 };

struct SurfNewtonResult {
    NewtonError error;
    SurfacePoint sample; ///< The last point evaluated, also after an error.
};

/// One safeguarded Newton search for a point where query - S is normal to the surface, or within distTol of zero.
/// Except in Refine mode, coming to rest against a side of the parameter rectangle is a success too.
SurfNewtonResult nurbsSurfNewtonStep(const PatchSurf& surf, const Point3& query, Uv start, StartMode startMode,
                                     const NurbsTolerances& tolerances);

} // namespace tessara::mesher
