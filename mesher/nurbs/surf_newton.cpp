#include "mesher/nurbs/surf_newton.h"

#include "mesher/nurbs/surf_evaluation.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tessara::mesher {
namespace {

// Limits on steps, all absolute in the parameters.
constexpr double kConvergedStep = 1e-10;
constexpr double kAcceptableStep = 1e-3;
constexpr double kPromisingStep = 1e-2;

/// How far an iterate is moved off a collapsed side, where the Jacobian is singular, as a fraction of the range.
constexpr double kSideOffset = 1e-3;

/// In damped mode the derivatives are evaluated once a round, so it takes more and shorter rounds.
struct Schedule {
    int rounds;
    int iterations;
};
constexpr Schedule kPlainSchedule{1, 40};
constexpr Schedule kDampedSchedule{10, 20};

/// A step with frozen derivatives must be below this fraction of the move before it ...
constexpr double kFrozenContraction = 0.5;
/// ... and above this fraction of the last fresh step.
constexpr double kFrozenGain = 0.01;
/// The factor by which the distance must grow for that to be more than rounding.
constexpr double kOvershoot = 1.0 + 1e-9;

double largerPart(Uv step) {
    return std::max(std::abs(step.u), std::abs(step.v));
}

bool bothBelow(Uv step, double limit) {
    return std::abs(step.u) < limit && std::abs(step.v) < limit;
}

/// Newton's method on (e . Su, e . Sv) = 0, e = query - S, with three guards that the textbook iteration lacks, since
/// without them it misses by up to half the radius on a sphere whose poles are collapsed sides: the cross term gives
/// way to Su . Sv where it would make the Jacobian indefinite, a damped step that ends farther from the query is
/// halved back, and steps with frozen derivatives end the round as soon as they stop shrinking.
class NewtonSearch {
public:
    NewtonSearch(const PatchSurf& surf, const Point3& query, Uv start, StartMode mode,
                 const NurbsTolerances& tolerances)
        : surf_(surf), query_(query), tolerances_(tolerances), mode_(mode), at_(surf.range().clamp(start)),
          bestAt_(at_), damped_(surf.descriptor.sideCode.any()) {}

    SurfNewtonResult run() {
        const bool hasCollapsedSide = surf_.descriptor.sideCode.any();
        Outcome outcome = runRounds(hasCollapsedSide ? kDampedSchedule : kPlainSchedule);
        if (outcome != Outcome::Converged && !damped_ && bothBelow(step_, kPromisingStep))
            outcome = runRounds(kPlainSchedule);
        if (outcome != Outcome::Converged && damped_ && !hasCollapsedSide) {
            at_ = bestAt_;
            outcome = runRounds(kDampedSchedule);
        }
        if (outcome == Outcome::Converged || bothBelow(step_, kAcceptableStep))
            return {NewtonError::None, last_};
        if (outcome == Outcome::Singular)
            return {NewtonError::SingularJacobian, last_};
        const bool restsOnSide = std::abs(move_.u) <= kConvergedStep || std::abs(move_.v) <= kConvergedStep;
        return {mode_ != StartMode::Refine && restsOnSide ? NewtonError::None : NewtonError::NotConverged, last_};
    }

private:
    enum class Outcome { Converged, Singular, Unfinished };

    Outcome runRounds(Schedule schedule) {
        for (int round = 0; round < schedule.rounds; ++round)
            if (const Outcome outcome = runRound(schedule.iterations); outcome != Outcome::Unfinished)
                return outcome;
        return Outcome::Unfinished;
    }

    Outcome runRound(int iterations) {
        bool frozen = false;
        Uv departure; // of the last step
        double departureDistance = HUGE_VAL;
        for (int iteration = 1; iteration <= iterations; ++iteration) {
            if (damped_)
                leaveCollapsedSide();
            const double distance = evaluate(frozen);
            if (distance < tolerances_.distTol)
                return Outcome::Converged;
            // Farther from the surface than its radius of curvature, a whole step overshoots.
            if (damped_ && distance > kOvershoot * departureDistance) {
                at_ = midway(departure, at_);
                continue;
            }
            departure = at_;
            departureDistance = distance;

            const auto step = newtonStep();
            if (!step)
                return Outcome::Singular;
            if (frozen) {
                if (!frozenStepHelps(*step))
                    break;
            } else {
                step_ = *step;
                if (bothBelow(step_, kConvergedStep) ||
                    (mode_ == StartMode::Refine && bothBelow(step_, tolerances_.knotTol)))
                    return Outcome::Converged;
            }
            frozen = damped_;

            at_ = surf_.range().clamp({at_.u - step->u, at_.v - step->v});
            move_ = {at_.u - last_.uv.u, at_.v - last_.uv.v};
            if (bothBelow(move_, kConvergedStep))
                break;
            if (!damped_ && iteration > iterations / 2)
                dampIfOscillating();
        }
        return Outcome::Unfinished;
    }

    /// Frozen derivatives lead to where the offset is normal to the tangents of an earlier point, or nowhere. So they
    /// never end a search, and serve only while their steps shrink quickly and still matter.
    bool frozenStepHelps(Uv step) const {
        const double size = largerPart(step);
        return size < kFrozenContraction * largerPart(move_) && size > kFrozenGain * largerPart(step_);
    }

    /// Evaluates at the current parameters and returns the distance to the query.
    double evaluate(bool keepDerivatives) {
        const DerivativeRequest request = keepDerivatives ? DerivativeRequest::Point : DerivativeRequest::Second;
        const SurfEvaluation evaluation = nurbsSurfEvaluate(surf_, at_.u, at_.v, request, tolerances_);
        if (!keepDerivatives)
            derivatives_ = evaluation.result;
        last_ = {at_, evaluation.result.point};
        const double distance = query_.distance(last_.point);
        if (distance < bestDistance_) {
            bestDistance_ = distance;
            bestAt_ = at_;
        }
        return distance;
    }

    /// The step to subtract, towards a root of (e . Su, e . Sv) with e = query - S. The Jacobian omits e . Suu and
    /// e . Svv, so its diagonal stays negative however far the query is from the surface.
    std::optional<Uv> newtonStep() const {
        const SurfaceDerivatives& d = derivatives_;
        const Vector3 e = query_ - last_.point;
        const double g1 = e.dot(d.su);
        const double g2 = e.dot(d.sv);
        const double a11 = -d.su.dot(d.su);
        const double a22 = -d.sv.dot(d.sv);
        double minusA12 = d.su.dot(d.sv) - e.dot(d.suv);
        // Near a collapsed side e . Suv outweighs the diagonal and would turn the step towards a saddle.
        if (minusA12 * minusA12 >= a11 * a22)
            minusA12 = d.su.dot(d.sv);
        const double det = a11 * a22 - minusA12 * minusA12;
        if (!(std::abs(det) > 0.0))
            return std::nullopt;
        return Uv{(a22 * g1 + minusA12 * g2) / det, (minusA12 * g1 + a11 * g2) / det};
    }

    void dampIfOscillating() {
        const double moveLength = std::hypot(move_.u, move_.v);
        if (moveLength >= previousMoveLength_) {
            damped_ = true;
            at_ = midway(last_.uv, at_);
        }
        previousMoveLength_ = moveLength;
    }

    void leaveCollapsedSide() {
        for (SurfSide side : kSurfSides) {
            const SurfDirection direction = fixedDirection(side);
            const double value = surf_.sideValue(side);
            if (surf_.descriptor.sideCode.has(side) &&
                std::abs(parameterAlong(direction, at_) - value) < tolerances_.knotTol) {
                const double offset = kSideOffset * surf_.range(direction).span();
                parameterAlong(direction, at_) = isFirstSide(side) ? value + offset : value - offset;
                return;
            }
        }
    }

    const PatchSurf& surf_;
    const Point3& query_;
    const NurbsTolerances& tolerances_;
    const StartMode mode_;

    Uv at_;
    SurfacePoint last_{};
    SurfaceDerivatives derivatives_{};
    Uv step_{HUGE_VAL, HUGE_VAL}; ///< The last step worked out with fresh derivatives.
    Uv move_{HUGE_VAL, HUGE_VAL}; ///< The last step, as far as the rectangle allowed it.
    double previousMoveLength_ = HUGE_VAL;
    Uv bestAt_;
    double bestDistance_ = HUGE_VAL;
    bool damped_;
};

} // namespace

SurfNewtonResult nurbsSurfNewtonStep(const PatchSurf& surf, const Point3& query, Uv start, StartMode startMode,
                                     const NurbsTolerances& tolerances) {
    return NewtonSearch(surf, query, start, startMode, tolerances).run();
}

} // namespace tessara::mesher
