#include "mesher/geometry/crease_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace tessara::mesher {
namespace {

/// Peaks of curvature within this fraction of the range belong to one line; the normals are compared this far from it.
constexpr double kCreaseWidth = 0.05;
constexpr double kMinCreaseCurvature = 500.0;
constexpr double kCreaseCosine = 0.2588; // of 75 degrees
/// A peak is located to this fraction of the grid spacing, which takes about 30 halvings.
constexpr double kPeakResolution = 1e-9;
constexpr int kMaxHalvings = 64;

struct Peak {
    Uv uv;
    double curvature;
};

struct CreaseCandidate {
    double key; ///< The parameter that would be constant along the crease.
    double curvature;
};

/// The candidates for creases across one direction, in ascending order.
class CandidateList {
public:
    CandidateList(SurfDirection direction, const UvRange& range)
        : direction_(direction), across_(direction == SurfDirection::U ? range.u : range.v),
          along_(direction == SurfDirection::U ? range.v : range.u) {}

    void insert(Peak peak) {
        const double key = parameterAlong(direction_, peak.uv);
        candidates_.insert(std::ranges::lower_bound(candidates_, key, {}, &CreaseCandidate::key),
                           {key, peak.curvature});
    }

    /// Whether the peak belongs to a known candidate, which it replaces when it is sharper.
    bool merge(Peak peak) {
        const double key = parameterAlong(direction_, peak.uv);
        const auto known = std::ranges::find_if(
            candidates_, [&](const CreaseCandidate& candidate) { return std::abs(candidate.key - key) < width(); });
        if (known == candidates_.end())
            return false;
        if (peak.curvature > known->curvature) {
            candidates_.erase(known);
            insert(peak);
        }
        return true;
    }

    /// Adds the candidates across which the normal turns sharply at one of `stations` places along them.
    void confirm(const Surface& surface, int stations, GenArray<double>& creases) const {
        for (const CreaseCandidate& candidate : candidates_)
            if (candidate.curvature > kMinCreaseCurvature && normalTurnsAcross(surface, candidate.key, stations))
                creases.addUnique(candidate.key);
    }

private:
    double width() const { return kCreaseWidth * across_.span(); }

    bool normalTurnsAcross(const Surface& surface, double key, int stations) const {
        for (double station : evenlySpaced(along_, stations)) {
            const auto unitNormal = [&](double across, Vector3& normal) {
                Uv uv{station, station};
                parameterAlong(direction_, uv) = across_.clamp(across);
                Point3 point;
                return surface.evaluateNormal(uv, point, normal) == Status::Ok && normal.normalize();
            };
            Vector3 before;
            Vector3 after;
            if (!unitNormal(key - width(), before) || !unitNormal(key + width(), after))
                return false;
            if (before.dot(after) < kCreaseCosine)
                return true;
        }
        return false;
    }

    SurfDirection direction_;
    Interval across_;
    Interval along_;
    std::vector<CreaseCandidate> candidates_;
};

/// The distinct knots strictly inside the domain that are repeated at least `order - 1` times.
std::vector<double> repeatedKnots(const KnotVector& knots, double knotTol) {
    std::vector<double> lines;
    const double resolution = knots.resolution(knotTol);
    const double start = knots.domainStart() + resolution;
    const double end = knots.domainEnd() - resolution;
    for (int i = 0; i < knots.size();) {
        int j = i + 1;
        while (j < knots.size() && knots.values[j] - knots.values[i] <= resolution)
            ++j;
        if (j - i >= knots.order - 1 && knots.values[i] > start && knots.values[i] < end)
            lines.push_back(knots.values[i]);
        i = j;
    }
    return lines;
}

/// The samples on both sides of one along a direction. At the border the only neighbour stands for both.
std::array<const GridSample*, 2> neighbours(const SampleGrid& grid, const GridSample& sample, SurfDirection direction) {
    const auto before = [](int i) { return i > 0 ? i - 1 : i + 1; };
    const auto after = [](int i, int count) { return i + 1 < count ? i + 1 : i - 1; };
    const int row = sample.index / grid.columns();
    const int column = sample.index % grid.columns();
    if (direction == SurfDirection::U)
        return {&grid.at(before(row), column), &grid.at(after(row, grid.rows()), column)};
    return {&grid.at(row, before(column)), &grid.at(row, after(column, grid.columns()))};
}

/// Climbs from a sample towards each neighbour along `direction` by repeated halving. `peak` starts as the sample.
Status locateCurvatureMax(const NurbsSurf& surface, const SampleGrid& grid, const GridSample& sample,
                          SurfDirection direction, Peak& peak) {
    Uv spacing = grid.spacing();
    const double resolution = kPeakResolution * parameterAlong(direction, spacing);
    const Peak start = peak;
    for (const GridSample* neighbour : neighbours(grid, sample, direction)) {
        Peak best = start;
        Uv probe = midway(start.uv, neighbour->uv());
        for (int halving = 0; halving < kMaxHalvings; ++halving) {
            SampleMeasures measures;
            TS_TRY(sampleMeasures(surface, probe, measures));
            Uv previous = best.uv;
            if (measures.curvatureMeasure > best.curvature)
                best = {probe, measures.curvatureMeasure};
            if (std::abs(parameterAlong(direction, probe) - parameterAlong(direction, previous)) < resolution)
                break;
            probe = midway(previous, probe);
        }
        if (best.curvature > peak.curvature)
            peak = best;
    }
    return Status::Ok;
}

/// The samples that reach the threshold, sharpest first. Of samples with equal curvature only the first is kept.
std::vector<int> sharpestSamples(std::span<const double> curvatures, double threshold) {
    std::vector<int> indices;
    for (int i = 0; i < std::ssize(curvatures); ++i)
        if (curvatures[i] >= threshold)
            indices.push_back(i);
    const auto curvature = [&](int i) { return curvatures[i]; };
    std::ranges::stable_sort(indices, std::greater<>(), curvature);
    indices.erase(std::ranges::unique(indices, {}, curvature).begin(), indices.end());
    return indices;
}

} // namespace

Status sampleMeasures(const NurbsSurf& surface, Uv uv, SampleMeasures& measures) {
    measures = {};
    if (surface.hasSingularPoints())
        return Status::Ok;
    PointFrame frame;
    TS_TRY(surface.pointFrame(uv, frame));

    // The first fundamental form (E, F, G) and the second (e, f, g).
    const double E = frame.su.dot(frame.su), F = frame.su.dot(frame.sv), G = frame.sv.dot(frame.sv);
    const double e = frame.normal.dot(frame.suu), f = frame.normal.dot(frame.suv), g = frame.normal.dot(frame.svv);
    measures.skewMeasure = E == 0.0 || F == 0.0 ? 0.0 : std::abs(F) / std::sqrt(E * G);
    const double determinant = E * G - F * F;
    if (determinant == 0.0) {
        measures.curvatureMeasure = HUGE_VAL;
        return Status::Ok;
    }
    const double sum = (e * G - 2.0 * f * F + g * E) / determinant;
    const double product = (e * g - f * f) / determinant;
    // Where both principal curvatures are equal, rounding can make the discriminant negative.
    const double difference = std::sqrt(std::max(sum * sum - 4.0 * product, 0.0));
    measures.curvatureMeasure = std::max({0.5 * (std::abs(sum) + difference), product, sum});
    return Status::Ok;
}

FoldLines foldLinesOf(const KnotVector& uKnots, const KnotVector& vKnots, double knotTol) {
    return {repeatedKnots(uKnots, knotTol), repeatedKnots(vKnots, knotTol)};
}

Status findCreaseLines(const NurbsSurf& surface, const SampleGrid& grid, std::span<const double> curvatures,
                       double threshold, const FoldLines& folds, GenArray<double>& uCreases,
                       GenArray<double>& vCreases) {
    CandidateList uCandidates(SurfDirection::U, surface.parameterRange());
    CandidateList vCandidates(SurfDirection::V, surface.parameterRange());
    // A fold has no curvature to find on either side of it, and a peak beside it stands for it.
    for (const double u : folds.u)
        uCandidates.insert({{u, surface.parameterRange().v.min}, HUGE_VAL});
    for (const double v : folds.v)
        vCandidates.insert({{surface.parameterRange().u.min, v}, HUGE_VAL});
    for (int index : sharpestSamples(curvatures, threshold)) {
        const GridSample& sample = grid.samples()[index];
        const auto neighbourSum = [&](SurfDirection direction) {
            const auto [before, after] = neighbours(grid, sample, direction);
            return curvatures[before->index] + curvatures[after->index];
        };
        // The curvature stays high along a crease and falls off across it.
        const bool acrossU = neighbourSum(SurfDirection::U) < neighbourSum(SurfDirection::V);
        Peak peak{sample.uv(), curvatures[index]};
        TS_TRY(locateCurvatureMax(surface, grid, sample, acrossU ? SurfDirection::U : SurfDirection::V, peak));
        if (!uCandidates.merge(peak) && !vCandidates.merge(peak))
            (acrossU ? uCandidates : vCandidates).insert(peak);
    }
    uCandidates.confirm(surface, grid.columns(), uCreases);
    vCandidates.confirm(surface, grid.rows(), vCreases);
    return Status::Ok;
}

} // namespace tessara::mesher
