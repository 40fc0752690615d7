/*
 * Puts the surface kernel behind the SurfEval interface and turns its error codes into empty
 * results. A control surface goes through prepare() once, and the patch form that comes out is
 * what the evaluations and the closest point search take. Nothing is kept between calls, so the
 * caller holds the patches and passes them in each time.
 */
#include "mesher/nurbs/surf_eval.h"

#include "mesher/nurbs/surf_clamp.h"
#include "mesher/nurbs/surf_closest_point.h"
#include "mesher/nurbs/surf_conversion.h"
#include "mesher/nurbs/surf_evaluation.h"

#include <cmath>
#include <utility>

namespace tessara::mesher {
namespace {

bool liesOnSeam(const PatchSurf& surf, Uv at, double knotTol) {
    const auto atAnEnd = [&](SurfDirection direction) {
        const auto [first, last] = surf.range(direction);
        return std::abs(parameterAlong(direction, at) - first) < knotTol ||
               std::abs(parameterAlong(direction, at) - last) < knotTol;
    };
    // The closure declared by the source decides here, not the measured closedCode. An end of a
    // direction that is not declared closed is an ordinary border.
    const ClosedCode closed = surf.descriptor.declaredClosed;
    return (closed.u && atAnEnd(SurfDirection::U)) || (closed.v && atAnEnd(SurfDirection::V));
}

class NurbsSurfEval final : public SurfEval {
public:
    std::optional<std::size_t> workSize(const ControlSurf& surf, double knotTol) const override {
        const SurfWorkSizes sizes = nurbsSurfWorkSizes(surf, knotTol);
        // An upper bound; patchFormLength gives the exact length once the patches exist.
        return sizes.error == SurfKnotError::None ? std::optional(sizes.patchLength) : std::nullopt;
    }

    std::optional<PatchSurf> prepare(const ControlSurf& surf, double knotTol) const override {
        if (!workSize(surf, knotTol))
            return std::nullopt;
        // The callers rely on the ranges from the first knot to the last, so a surface defined on less is refused.
        ControlSurf clamped;
        // Clamping and knot insertion rewrite the surface, so they work on a copy. A failed clamp
        // leaves that copy unusable, and it is dropped.
        copySurf(surf, clamped);
        // The flags alone decide. An open surface with neither flag set goes on unclamped, and
        // surfInsertionList then refuses it.
        if ((surf.needsClampingU || surf.needsClampingV) &&
            nurbsSurfClamp(clamped, rangeOf(surf.uKnots.values), rangeOf(surf.vKnots.values), knotTol) !=
                SurfClampError::None)
            return std::nullopt;
        return nurbsSurfToPatches(std::move(clamped), knotTol);
    }

    UvRange parameterRanges(const PatchSurf& surf) const override { return surf.range(); }

    std::optional<Point3> pointAt(const PatchSurf& surf, const NurbsTolerances& tolerances, Uv at) const override {
        const SurfEvaluation evaluation = nurbsSurfEvaluate(surf, at.u, at.v, DerivativeRequest::Point, tolerances);
        // A failed evaluation holds the origin as its point, so the result must not be read before
        // this test.
        return evaluation.evaluated() ? std::optional(evaluation.result.point) : std::nullopt;
    }

    std::optional<PointNormal> pointNormalAt(const PatchSurf& surf, const NurbsTolerances& tolerances,
                                             Uv at) const override {
        const SurfEvaluation evaluation = nurbsSurfEvaluate(surf, at.u, at.v, DerivativeRequest::First, tolerances);
        if (!evaluation.evaluated())
            return std::nullopt;
        return PointNormal{evaluation.result.point, evaluation.result.su.cross(evaluation.result.sv)};
    }

    std::optional<SurfacePoint> closestPoint(const PatchSurf& surf, const NurbsTolerances& tolerances,
                                             const SurfacePoint& start, const Point3& query,
                                             StartMode startMode) const override {
        const auto found = nurbsSurfClosestPoint(surf, query, start, startMode, tolerances);
        // On a seam the search may have stopped at one end of the range while a nearer point lies
        // past the other end. A Grid search has already tried starts over the whole range, so
        // repeating it would gain nothing.
        if (!found || startMode == StartMode::Grid || !liesOnSeam(surf, found->uv, tolerances.knotTol))
            return found;
        const double distance = query.distance(found->point);
        if (distance < tolerances.distTol)
            return found;
        const auto retried = nurbsSurfClosestPoint(surf, query, start, StartMode::Grid, tolerances);
        // The second answer must be strictly nearer. If the first is 0.5 away, one at 0.2 replaces
        // it, while a tie or a failed search keeps the first.
        return retried && query.distance(retried->point) < distance ? retried : found;
    }

    std::optional<PointFrame> pointFrameAt(const PatchSurf& surf, const NurbsTolerances& tolerances,
                                           Uv at) const override {
        const SurfEvaluation evaluation = nurbsSurfEvaluate(surf, at.u, at.v, DerivativeRequest::Second, tolerances);
        if (!evaluation.evaluated())
            return std::nullopt;
        // The cross product is zero where su and sv are parallel or one of them vanishes, as at a
        // collapsed side.
        return PointFrame{evaluation.result, evaluation.result.su.cross(evaluation.result.sv).normalized()};
    }
};

} // namespace

std::unique_ptr<SurfEval> createSurfEval() {
    return std::make_unique<NurbsSurfEval>();
}

void destroySurfEval(std::unique_ptr<SurfEval>& evaluator) {
    // The caller's pointer is null afterwards, and calling this on an empty pointer does nothing.
    evaluator.reset();
}

} // namespace tessara::mesher
