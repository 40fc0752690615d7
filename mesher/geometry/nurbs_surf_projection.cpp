// How a NurbsSurf finds its point nearest to a target. The kernel's search converges only from near the answer, so it
// is started from the samples around the target, nearest first.

#include "mesher/foundation/small_vector.h"
#include "mesher/foundation/sorting.h"
#include "mesher/geometry/nurbs_surf.h"
#include "mesher/geometry/sample_grid.h"

#include <algorithm>
#include <cmath>
#include <ranges>

namespace tessara::mesher {
namespace {

/// How far a pass widens the box in which it gathers starts.
enum class Pass { Near, Wide };

constexpr double kNearWideningPerStartDistance = 0.1;
// In bin radii.
constexpr double kWideWideningWithStart = 0.5;
constexpr double kNearWideningWithoutStart = 0.5;
constexpr double kWideWideningWithoutStart = 2.0;
constexpr int kMaxWidenings = 20;

/// Moves a parameter at one end of the range to the other. A sample's parameter is a float, so is compared as one.
bool crossSeam(double& t, Interval range, double paramTol) {
    const auto liesAt = [&](double end) {
        return std::abs(t - end) < paramTol || static_cast<float>(t) == static_cast<float>(end);
    };
    const bool atStart = liesAt(range.min);
    if (!atStart && !liesAt(range.max))
        return false;
    t = atStart ? range.max : range.min;
    return true;
}

} // namespace

class NurbsSurf::Projection {
public:
    Projection(const NurbsSurf& surface, const Point3& target, const std::optional<SurfacePoint>& given)
        : surface_(surface), grid_(*surface.grid_), target_(target), given_(given), candidates_(surface.candidates_),
          startLimit_(grid_.startLimit()), separation_(grid_.startSeparation()) {}

    // The kernel stops wherever the distance is stationary, which on a closed, collapsed or folded surface is often not
    // the nearest point. So beyond the starts around the target the search looks again wherever its answer is shown to
    // be wrong: a wider pass when the caller's start is doubtful, across a seam, from a sample nearer than the answer,
    // and from the far side of a closed direction. Each runs only while the answer is off the surface, so a sound
    // projection costs no more.
    Status run(SurfacePoint& nearest) {
        for (Pass pass : {Pass::Near, Pass::Wide}) {
            if (findStartCandidates(pass) != Status::Ok)
                return Status::Failed;
            TS_TRY(tryCandidates());
            if (best_ && (hasReachedTarget() || !startIsDoubtful()))
                break;
        }
        // Refining fails where the nearest point lies on a side of the rectangle; this mode may come to rest there.
        if (!best_)
            search(startOf(candidates_.front()), StartMode::GivenThenGrid);
        if (!best_)
            return Status::Failed;
        if (!hasReachedTarget())
            TS_TRY(searchFromNearerSample());
        for (const SurfDirection direction : {SurfDirection::U, SurfDirection::V})
            if (!hasReachedTarget())
                TS_TRY(searchFromOppositeSide(direction));
        nearest = *best_;
        return Status::Ok;
    }

private:
    double widening(Pass pass) const {
        if (!given_)
            return (pass == Pass::Near ? kNearWideningWithoutStart : kWideWideningWithoutStart) * grid_.binRadius();
        return pass == Pass::Near ? kNearWideningPerStartDistance * target_.distance(given_->point)
                                  : kWideWideningWithStart * grid_.binRadius();
    }

    /// Beside a collapsed side a start near the target may lie on a quite different parameter line, so the caller's
    /// start is not trusted as the only candidate.
    bool startIsDoubtful() const { return surface_.sideCode().any() && given_ && candidates_.size() == 1; }

    auto binHits() const {
        return surface_.binHits_ |
               std::views::transform([](const GridSample* hit) -> const GridSample& { return *hit; });
    }

    /// Adds the samples that lie in `box`, or all of them when there is none.
    void addCandidates(const auto& samples, const Box* box) {
        for (const GridSample& sample : samples)
            if ((!box || box->contains(sample.point)) && !isOnCollapsedSide(sample))
                candidates_.push_back({target_.squaredDistance(sample.point), &sample});
    }

    /// Leaves at least one candidate, nearest first.
    Status findStartCandidates(Pass pass) {
        candidates_.clear();
        Box box = Box::fromPoint(target_);
        if (given_) {
            candidates_.push_back({target_.squaredDistance(given_->point), nullptr});
            box.extend(given_->point);
        }

        const double step = widening(pass);
        box.inflate(step);
        PointerList<GridSample>& hits = surface_.binHits_;
        hits.reset();
        for (int query = 0; grid_.bins() && query < kMaxWidenings; ++query, box.inflate(step)) {
            if (grid_.bins()->itemsInBox(box.toDoubles(), hits) != Status::Ok)
                return Status::Failed;
            if (!hits.empty() || step == 0.0)
                break;
        }

        if (!grid_.bins())
            addCandidates(grid_.samples(), &box);
        addCandidates(binHits(), &box);
        const auto needsMore = [&] { return candidates_.empty() || (pass == Pass::Wide && startIsDoubtful()); };
        if (needsMore())
            addCandidates(binHits(), nullptr);
        if (needsMore())
            addCandidates(grid_.samples(), nullptr);
        shellSort(SortDirection::Ascending, candidates_,
                  [](const ProjCandidate& a, const ProjCandidate& b) { return a.dist2 < b.dist2; });
        return Status::Ok;
    }

    Status tryCandidates() {
        tried_.clear();
        for (const ProjCandidate& candidate : candidates_) {
            if (candidate.sample && isNearTriedStart(*candidate.sample))
                continue;
            const StartMode mode = tried_.empty() && surface_.fullSearchFirst_ ? StartMode::Grid : StartMode::Refine;
            SurfacePoint start = startOf(candidate);
            const bool converged = search(start, mode);
            if (converged && !isFinished() && crossSeams(start.uv)) {
                TS_TRY(surface_.evaluate(start.uv, start.point));
                search(start, mode);
            }
            if (isFinished())
                break;
        }
        return Status::Ok;
    }

    /// A sample that is nearer than the answer shows that the starts led to the wrong part of the surface.
    Status searchFromNearerSample() {
        ProjCandidate nearest{bestDist2_, nullptr};
        const auto consider = [&](const GridSample& sample) {
            if (const double dist2 = target_.squaredDistance(sample.point); dist2 < nearest.dist2)
                nearest = {dist2, &sample};
        };
        if (grid_.bins()) {
            TS_TRY(grid_.bins()->itemsNear(target_, std::sqrt(bestDist2_), surface_.binHits_));
            std::ranges::for_each(binHits(), consider);
        } else {
            std::ranges::for_each(grid_.samples(), consider);
        }
        if (nearest.sample)
            search(startOf(nearest), StartMode::GivenThenGrid);
        return Status::Ok;
    }

    /// The mean of two parameters across a seam lies half way round, where the distance is stationary too and a search
    /// stays. On a slender tube no sample need be near enough to show it.
    Status searchFromOppositeSide(SurfDirection direction) {
        const bool alongU = direction == SurfDirection::U;
        if (!best_ || !(alongU ? surface_.closedCode().u : surface_.closedCode().v))
            return Status::Ok;
        const Interval& range = alongU ? surface_.range_.u : surface_.range_.v;
        SurfacePoint opposite = *best_;
        double& t = parameterAlong(direction, opposite.uv);
        t = range.clamp(t < range.middle() ? t + range.span() / 2 : t - range.span() / 2);
        TS_TRY(surface_.evaluate(opposite.uv, opposite.point));
        if (target_.squaredDistance(opposite.point) < bestDist2_)
            search(opposite, StartMode::GivenThenGrid);
        return Status::Ok;
    }

    /// Such samples are all the same point, which says nothing about the direction in which the target lies.
    bool isOnCollapsedSide(const GridSample& sample) const {
        const auto sides = surface_.sideCode();
        if (!sides.any())
            return false;
        const int row = sample.index / grid_.columns();
        const int column = sample.index % grid_.columns();
        return (row == 0 && sides.has(SurfSide::UFirst)) || (row == grid_.rows() - 1 && sides.has(SurfSide::ULast)) ||
               (column == 0 && sides.has(SurfSide::VFirst)) ||
               (column == grid_.columns() - 1 && sides.has(SurfSide::VLast));
    }

    /// Runs the kernel once and keeps its answer when that is the best so far.
    bool search(const SurfacePoint& start, StartMode mode) {
        const auto found =
            surface_.evaluator_->closestPoint(surface_.patches_, surface_.tolerances_, start, target_, mode);
        if (found && target_.squaredDistance(found->point) < bestDist2_) {
            best_ = found;
            bestDist2_ = target_.squaredDistance(found->point);
            markTried(found->uv);
        }
        markTried(start.uv);
        return found.has_value();
    }

    bool hasReachedTarget() const { return bestDist2_ < surface_.distTol() * surface_.distTol(); }
    bool isFinished() const { return hasReachedTarget() || std::ssize(tried_) >= startLimit_; }

    SurfacePoint startOf(const ProjCandidate& candidate) const {
        // A float may have been rounded past an end of the range.
        if (candidate.sample)
            return {surface_.range_.clamp(candidate.sample->uv()), candidate.sample->point};
        return *given_; // NOLINT(bugprone-unchecked-optional-access): only the given start comes without a sample
    }

    bool crossSeams(Uv& uv) const {
        const ClosedCode closed = surface_.closedCode();
        const bool crossedU = closed.u && crossSeam(uv.u, surface_.range_.u, surface_.paramTol());
        const bool crossedV = closed.v && crossSeam(uv.v, surface_.range_.v, surface_.paramTol());
        return crossedU || crossedV;
    }

    void markTried(Uv uv) {
        tried_.push_back(
            {(uv.u - surface_.range_.u.min) / grid_.spacing().u, (uv.v - surface_.range_.v.min) / grid_.spacing().v});
    }

    bool isNearTriedStart(const GridSample& sample) const {
        const int row = sample.index / grid_.columns();
        const int column = sample.index % grid_.columns();
        return std::ranges::any_of(tried_, [&](Uv tried) {
            return (tried.u - row) * (tried.u - row) + (tried.v - column) * (tried.v - column) <
                   separation_ * separation_;
        });
    }

    const NurbsSurf& surface_;
    const SampleGrid& grid_;
    const Point3 target_;
    const std::optional<SurfacePoint> given_;
    std::vector<ProjCandidate>& candidates_;
    const int startLimit_;
    const double separation_;

    SmallVector<Uv, 48> tried_; ///< The starts and answers of this pass, counted in rows and columns.
    std::optional<SurfacePoint> best_;
    double bestDist2_ = HUGE_VAL;
};

Status NurbsSurf::project(Uv start, const Point3& target, SurfacePoint& nearest) const {
    if (!grid_ || !target.isFinite())
        return fail();
    std::optional<SurfacePoint> given;
    if (start.u != noStartParameter && start.v != noStartParameter) {
        given = SurfacePoint{range_.clamp(start), {}};
        TS_TRY(evaluate(given->uv, given->point));
    }
    return Projection(*this, target, given).run(nearest);
}

} // namespace tessara::mesher
