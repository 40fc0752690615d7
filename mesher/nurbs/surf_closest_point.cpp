#include "mesher/nurbs/surf_closest_point.h"

#include "mesher/nurbs/kernel_arrays.h"
#include "mesher/nurbs/surf_evaluation.h"

#include <array>
#include <cmath>

namespace tessara::mesher {
namespace {

// Grid starts move this fraction of the way to the centre, off the knot lines and sides.
constexpr double kNudge = 0.01;
constexpr double kNudgeWithCollapsedSides = 0.1;

std::optional<SurfacePoint> onCollapsedSide(const PatchSurf& surf, const Point3& query, Uv start, StartMode mode,
                                            const NurbsTolerances& tolerances) {
    for (SurfSide side : kSurfSides) {
        if (!surf.descriptor.sideCode.has(side))
            continue;
        // Every parameter along the side gives the same point: keep the caller's when it starts there.
        const SurfDirection fixed = fixedDirection(side);
        const bool startsOnSide = mode != StartMode::Grid &&
                                  std::abs(parameterAlong(fixed, start) - surf.sideValue(side)) < tolerances.knotTol;
        Uv at = startsOnSide ? start : surf.range().middle();
        parameterAlong(fixed, at) = surf.sideValue(side);
        const SurfEvaluation pole = nurbsSurfEvaluate(surf, at.u, at.v, DerivativeRequest::Point, tolerances);
        if (!pole.evaluated())
            break;
        if (query.distance(pole.result.point) <= tolerances.distTol)
            return SurfacePoint{at, query};
    }
    return std::nullopt;
}

/// The start values of one direction: its breakpoints, with the middle added when there is only one span.
class GridStarts {
public:
    GridStarts(std::span<const double> breakpoints, double nudge) : breakpoints_(breakpoints), nudge_(nudge) {}

    std::size_t size() const { return std::max<std::size_t>(breakpoints_.size(), 3); }
    double operator[](std::size_t i) const {
        const Interval range = rangeOf(breakpoints_);
        const double value =
            breakpoints_.size() > 2 ? breakpoints_[i] : std::array{range.min, range.middle(), range.max}[i];
        return value + nudge_ * (range.middle() - value);
    }

private:
    std::span<const double> breakpoints_;
    double nudge_;
};

/// The nearest of the answers offered so far.
struct Nearest {
    std::optional<SurfacePoint> sample;
    double dist2 = HUGE_VAL;
};

/// Ends at the first answer within distTol, or with a squared distance below `toBeat`.
std::optional<SurfacePoint> searchGrid(const PatchSurf& surf, const Point3& query, double toBeat, Nearest best,
                                       const NurbsTolerances& tolerances) {
    const double nudge = surf.descriptor.sideCode.any() ? kNudgeWithCollapsedSides : kNudge;
    const GridStarts uStarts(surf.uBreakpoints, nudge);
    const GridStarts vStarts(surf.vBreakpoints, nudge);
    for (std::size_t i = 0; i < uStarts.size(); ++i)
        for (std::size_t j = 0; j < vStarts.size(); ++j) {
            const auto [error, sample] =
                nurbsSurfNewtonStep(surf, query, {uStarts[i], vStarts[j]}, StartMode::Grid, tolerances);
            const double dist2 = squaredDistance3(query, sample.point);
            if (error != NewtonError::None || !(dist2 < best.dist2))
                continue;
            if (dist2 < toBeat || std::sqrt(dist2) <= tolerances.distTol)
                return sample;
            best = {sample, dist2};
        }
    return best.sample;
}

} // namespace

std::optional<SurfacePoint> nurbsSurfClosestPoint(const PatchSurf& surf, const Point3& query, const SurfacePoint& start,
                                                  StartMode startMode, const NurbsTolerances& tolerances) {
    // A failed evaluation gives the origin, which the searches would take for a point of the surface.
    if (hasDegenerateRange(surf.uBreakpoints, tolerances.knotTol) ||
        hasDegenerateRange(surf.vBreakpoints, tolerances.knotTol) || !query.isFinite() ||
        (startMode != StartMode::Grid && std::isnan(start.uv.u + start.uv.v)))
        return std::nullopt;
    if (const auto pole = onCollapsedSide(surf, query, start.uv, startMode, tolerances))
        return pole;
    if (startMode == StartMode::Grid)
        return searchGrid(surf, query, 0.0, {}, tolerances);

    const auto [error, sample] = nurbsSurfNewtonStep(surf, query, start.uv, startMode, tolerances);
    const bool converged = error == NewtonError::None;
    const double dist2 = squaredDistance3(query, sample.point);
    // From a given start it is the squared distance that is held against distTol.
    const bool near = dist2 <= tolerances.distTol;
    if (startMode == StartMode::Refine)
        return converged || near ? std::optional(sample) : std::nullopt;

    const double startDist2 = squaredDistance3(query, start.point);
    if (converged && (near || dist2 < startDist2))
        return sample;
    return searchGrid(surf, query, startDist2, converged ? Nearest{sample, dist2} : Nearest{}, tolerances);
}

} // namespace tessara::mesher
