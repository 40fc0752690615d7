/*
 * Validates, classifies, refines, trims and rescales knot vectors, and computes the control points
 * that belong to a refined one. To refine, distinctKnots finds the runs, bezierInsertions or
 * insertionUpTo says what to add, locateSpans places it, and withKnotsInserted and insertPoles
 * apply one list to knots and control points. Spans count in the unrefined vector, so both track
 * how much they have inserted and need the list in ascending order. Trimming comes after
 * refinement, because it needs multiplicity order - 1 at the cut.
 */
#include "mesher/nurbs/knot_vector.h"

#include "mesher/nurbs/kernel_arrays.h"

#include <algorithm>
#include <cmath>

namespace tessara::mesher {
namespace {

auto sameKnotAs(double value, double resolution) {
    return [=](double knot) { return std::abs(knot - value) <= resolution; };
}

/// Of the knots before the run of `value`, all but the last fall away; that one joins the run.
template <class Iterator>
std::optional<int> clampAt(Iterator begin, Iterator end, int order, double value, double resolution) {
    const auto sameKnot = sameKnotAs(value, resolution);
    const Iterator run = std::find_if(begin, end, sameKnot);
    const auto multiplicity = std::find_if_not(run, end, sameKnot) - run;
    if (run == begin)
        return multiplicity == order ? std::optional(0) : std::nullopt;
    // A value that matches no knot ends up here with multiplicity 0 and is refused, as order is at
    // least 2.
    if (multiplicity != order - 1)
        return std::nullopt;
    // Written only after the checks, so a refusal leaves the knots unchanged. For order 3, cutting
    // 0 1 2 2 3 4 5 at 2 finds the run at index 2, turns the 1 into a 2 and returns 1; erasing one
    // knot leaves 2 2 2 3 4 5. With reverse iterators, run[-1] is the knot after the run.
    run[-1] = value;
    return static_cast<int>(run - begin) - 1;
}

/// Boehm's insertion of one knot behind knot `span`. Both arrays end a few places after it, so this costs O(order).
void insertOnce(std::vector<double>& knots, std::vector<Homogeneous>& poles, int degree, int span, double value) {
    // The duplicate makes room, and the downward loop reads poles[i - 1] before overwriting it.
    // With degree 2, knots 0 0 0 1 1 1 and value 0.5, both factors are 0.5, so P0 P1 P2 become P0,
    // (P0 + P1) / 2, (P1 + P2) / 2, P2.
    poles.insert(poles.begin() + span, poles[span]);
    for (int i = span; i > span - degree; --i) {
        Homogeneous pole = poles[i - 1];
        blendReals(pole, poles[i], (value - knots[i]) / (knots[i + degree] - knots[i]));
        poles[i] = pole;
    }
    // The knot goes in last because the blend factors above index the knots as they were.
    knots.insert(knots.begin() + span + 1, value);
}

/// Appends to `target` what it still lacks of the first `count` elements of `source`.
template <class T>
void catchUp(std::vector<T>& target, std::span<const T> source, int count, int inserted) {
    // The size less the insertions is the number of source elements already taken; `count` must
    // not be below it.
    target.insert(target.end(), source.begin() + (std::ssize(target) - inserted), source.begin() + count);
}

} // namespace

KnotFault checkKnots(const KnotVector& knots, double knotTol) {
    if (knots.order < 2 || knots.poleCount() < knots.order)
        return KnotFault::Malformed;
    // The negated comparison also catches a NaN at either end.
    if (!(std::abs(knots.last() - knots.first()) > knotTol))
        return KnotFault::DegenerateRange;
    // Tested before the resolution is computed, which would be negative for a reversed range.
    if (knots.last() < knots.first())
        return KnotFault::Decreasing;
    const double resolution = knots.resolution(knotTol);
    // Steps back within the resolution pass; a NaN counts as a descent.
    const auto descends = [=](double knot, double next) { return !(next >= knot - resolution); };
    return std::ranges::adjacent_find(knots.values, descends) == knots.values.end() ? KnotFault::None
                                                                                    : KnotFault::Decreasing;
}

ClampState clampState(const KnotVector& knots, double knotTol) {
    const double resolution = knots.resolution(knotTol);
    // These two knots enclose the first `order` knots, so in a non-decreasing vector comparing
    // them covers the whole group.
    const bool startClamped = knots.domainStart() - knots.first() <= resolution;
    const bool endClamped = knots.last() - knots.domainEnd() <= resolution;
    if (startClamped)
        return endClamped ? ClampState::Clamped : ClampState::EndOpen;
    return endClamped ? ClampState::StartOpen : ClampState::BothOpen;
}

std::vector<KnotRun> distinctKnots(const KnotVector& knots, double knotTol) {
    const double resolution = knots.resolution(knotTol);
    std::vector<KnotRun> runs;
    for (double knot : knots.values) {
        // Comparing with the first knot of the run stops small steps from chaining: at resolution
        // 0.1, knots 0, 0.08, 0.16 give runs 0 (twice) and 0.16.
        if (runs.empty() || std::abs(knot - runs.back().value) > resolution)
            runs.push_back({knot, 0});
        ++runs.back().multiplicity;
    }
    return runs;
}

bool isDecomposable(std::span<const KnotRun> runs, int order) {
    // The size test comes first, since the interior range below needs two runs to be valid.
    return runs.size() >= 2 && runs.front().multiplicity == order && runs.back().multiplicity == order &&
           std::all_of(runs.begin() + 1, runs.end() - 1, [=](const KnotRun& run) { return run.multiplicity < order; });
}

std::vector<KnotInsertion> bezierInsertions(std::span<const KnotRun> runs, int order) {
    std::vector<KnotInsertion> insertions;
    for (std::size_t i = 1; i + 1 < runs.size(); ++i)
        if (runs[i].multiplicity < order - 1)
            insertions.push_back({runs[i].value, order - 1 - runs[i].multiplicity});
    return insertions;
}

void locateSpans(const KnotVector& knots, std::span<KnotInsertion> insertions, double knotTol) {
    const double resolution = knots.resolution(knotTol);
    // The span carries over from one insertion to the next, which is why values must ascend. With
    // order 3 and knots 0 0 0 1 2 2 2, value 1 gets span 3, and value 2 also stays at 3, the last
    // span.
    int span = knots.order - 1;
    for (KnotInsertion& insertion : insertions) {
        // The end of the domain belongs to the last span: the one after it has no full set of control points.
        while (span + 1 < knots.poleCount() && knots.values[span + 1] <= insertion.value + resolution)
            ++span;
        insertion.span = span;
    }
}

std::optional<KnotInsertion> insertionUpTo(const KnotVector& knots, double value, int multiplicity, double knotTol) {
    const double resolution = knots.resolution(knotTol);
    const auto sameKnot = sameKnotAs(value, resolution);
    KnotInsertion insertion{value, 0};
    if (!sameKnot(knots.first()) && !sameKnot(knots.last())) {
        insertion.count = multiplicity - static_cast<int>(std::ranges::count_if(knots.values, sameKnot));
        const bool inDomain = value >= knots.domainStart() - resolution && value <= knots.domainEnd() + resolution;
        if (!inDomain || insertion.count < 0 || insertion.count > knots.order)
            return std::nullopt;
    }
    locateSpans(knots, {&insertion, 1}, knotTol);
    return insertion;
}

KnotVector withKnotsInserted(const KnotVector& knots, std::span<const KnotInsertion> insertions) {
    KnotVector result{knots.order, {}};
    int inserted = 0;
    for (const KnotInsertion& insertion : insertions) {
        catchUp<double>(result.values, knots.values, insertion.span + 1, inserted);
        result.values.insert(result.values.end(), insertion.count, insertion.value);
        inserted += insertion.count;
    }
    catchUp<double>(result.values, knots.values, knots.size(), inserted);
    return result;
}

std::vector<Homogeneous> insertPoles(const KnotVector& knots, std::span<const KnotInsertion> insertions,
                                     std::span<const Homogeneous> poles) {
    // The refined arrays are copied only as far as the next insertion reads them.
    std::vector<double> refinedKnots;
    std::vector<Homogeneous> refinedPoles;
    int inserted = 0;
    for (const KnotInsertion& insertion : insertions) {
        catchUp<double>(refinedKnots, knots.values, insertion.span + knots.order, inserted);
        catchUp(refinedPoles, poles, insertion.span + 1, inserted);
        // Earlier insertions shift the span, and each further copy goes behind the one just
        // inserted.
        for (int copy = 0; copy < insertion.count; ++copy, ++inserted)
            insertOnce(refinedKnots, refinedPoles, knots.order - 1, insertion.span + inserted, insertion.value);
    }
    catchUp(refinedPoles, poles, knots.poleCount(), inserted);
    return refinedPoles;
}

std::vector<double> bezierBreakpoints(const KnotVector& knots) {
    std::vector<double> breakpoints{knots.first()};
    // For order 4, knots 0 0 0 0 1 1 1 2 2 2 2 have 7 control points, so only index 4 is read,
    // giving 0, 1, 2.
    for (int i = knots.order; i < knots.poleCount(); i += knots.order - 1)
        breakpoints.push_back(knots.values[i]);
    breakpoints.push_back(knots.last());
    return breakpoints;
}

std::optional<int> trimKnotsStart(KnotVector& knots, double value, double knotTol) {
    std::vector<double>& values = knots.values;
    const auto dropped = clampAt(values.begin(), values.end(), knots.order, value, knots.resolution(knotTol));
    if (dropped)
        values.erase(values.begin(), values.begin() + *dropped);
    return dropped;
}

std::optional<int> trimKnotsEnd(KnotVector& knots, double value, double knotTol) {
    std::vector<double>& values = knots.values;
    const auto dropped = clampAt(values.rbegin(), values.rend(), knots.order, value, knots.resolution(knotTol));
    if (dropped)
        values.erase(values.end() - *dropped, values.end());
    return dropped;
}

void mapKnotsToRange(double a, double b, KnotVector& knots) {
    // Saved because the loop overwrites the first knot while it is still needed.
    const double oldFirst = knots.first();
    const double scale = (b - a) / (knots.last() - oldFirst);
    for (double& knot : knots.values)
        knot = scale * (knot - oldFirst) + a;
    // Rounding could leave the ends slightly off, so they are set to exactly a and b.
    fillReals(std::span(knots.values).first(knots.order), a);
    fillReals(std::span(knots.values).last(knots.order), b);
}

} // namespace tessara::mesher
