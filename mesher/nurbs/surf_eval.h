#pragma once

#include "mesher/nurbs/patch_kernels.h"
#include "mesher/nurbs/surf_data.h"
#include "mesher/nurbs/surf_newton.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace tessara::mesher {

struct PointNormal {
    Point3 point;
    Vector3 normal; ///< Su x Sv, not normalised.
};

struct PointFrame : SurfaceDerivatives {
    Vector3 normal; ///< Unit length, or zero where the surface has no tangent plane.
};

/// The geometry classes' door to the surface kernel. An evaluator has no state and serves any number of surfaces. A
/// failure is an empty result; reporting it is left to the caller. A derivative that jumps across a knot line is none.
class SurfEval {
public:
    virtual ~SurfEval() = default;

    /// Checks the knots and bounds the reals of prepare()'s patch form laid out flat.
    virtual std::optional<std::size_t> workSize(const ControlSurf& surf, double knotTol) const = 0;
    /// Converts the surface to the form that the other operations take.
    virtual std::optional<PatchSurf> prepare(const ControlSurf& surf, double knotTol) const = 0;
    virtual UvRange parameterRanges(const PatchSurf& surf) const = 0;
    virtual std::optional<Point3> pointAt(const PatchSurf& surf, const NurbsTolerances& tolerances, Uv at) const = 0;
    virtual std::optional<PointNormal> pointNormalAt(const PatchSurf& surf, const NurbsTolerances& tolerances,
                                                     Uv at) const = 0;
    /// When the search stops on the seam of a closed surface, short of the query, the start grid is searched as well.
    virtual std::optional<SurfacePoint> closestPoint(const PatchSurf& surf, const NurbsTolerances& tolerances,
                                                     const SurfacePoint& start, const Point3& query,
                                                     StartMode startMode) const = 0;
    virtual std::optional<PointFrame> pointFrameAt(const PatchSurf& surf, const NurbsTolerances& tolerances,
                                                   Uv at) const = 0;
};

std::unique_ptr<SurfEval> createSurfEval();
void destroySurfEval(std::unique_ptr<SurfEval>& evaluator);

} // namespace tessara::mesher
