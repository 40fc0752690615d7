#pragma once

#include "mesher/nurbs/homogeneous.h"

#include <optional>
#include <span>
#include <vector>

// What curves and the two directions of a surface share: knot runs, knot insertion and trimming. `knotTol` is relative:
// two knots are the same when they differ by at most knotTol times the distance from the first knot to the last.
namespace tessara::mesher {

struct KnotVector {
    int order = 0;              ///< Degree + 1.
    std::vector<double> values; ///< Non-decreasing; `order` more than there are control points.

    int size() const { return static_cast<int>(values.size()); }
    int poleCount() const { return size() - order; }
    double first() const { return values.front(); }
    double last() const { return values.back(); }

    /// The basis functions sum to one on [domainStart, domainEnd], which is [first, last] once the ends are clamped.
    double domainStart() const { return values[order - 1]; }
    double domainEnd() const { return values[poleCount()]; }

    /// The largest difference between two values that count as the same knot.
    double resolution(double knotTol) const { return knotTol * (last() - first()); }

    bool operator==(const KnotVector&) const = default;
};

enum class KnotFault {
    None,
    DegenerateRange, ///< The first and last knots are at most knotTol apart (absolutely).
    Decreasing,
    Malformed, ///< Order below 2, or too few knots for one span.
};

KnotFault checkKnots(const KnotVector& knots, double knotTol);

/// Which ends have fewer than `order` equal knots.
enum class ClampState { Clamped = 0, StartOpen = 1, EndOpen = 2, BothOpen = 3 };

ClampState clampState(const KnotVector& knots, double knotTol);

/// Consecutive knots that are all the same as the first of them, which gives the value.
struct KnotRun {
    double value;
    int multiplicity;
};

std::vector<KnotRun> distinctKnots(const KnotVector& knots, double knotTol);

/// Whether both end runs hold exactly `order` knots and no interior run holds that many, which would break the curve.
bool isDecomposable(std::span<const KnotRun> runs, int order);

/// `count` copies of `value`, to go behind knot number `span` of the vector as it is before any insertion.
struct KnotInsertion {
    double value;
    int count;
    int span = 0;
};

/// What raises every interior run to multiplicity order - 1, in knot order; the spans are left to locateSpans.
std::vector<KnotInsertion> bezierInsertions(std::span<const KnotRun> runs, int order);

/// Sets the span of each insertion. The values must ascend and lie in the domain.
void locateSpans(const KnotVector& knots, std::span<KnotInsertion> insertions, double knotTol);

/// What raises `value` to `multiplicity`; the count is 0 for the first and the last knot. Nothing when the value has a
/// higher multiplicity already or lies outside the domain.
std::optional<KnotInsertion> insertionUpTo(const KnotVector& knots, double value, int multiplicity, double knotTol);

KnotVector withKnotsInserted(const KnotVector& knots, std::span<const KnotInsertion> insertions);

/// The control points that give the same curve over withKnotsInserted(knots, insertions), in one pass.
std::vector<Homogeneous> insertPoles(const KnotVector& knots, std::span<const KnotInsertion> insertions,
                                     std::span<const Homogeneous> poles);

/// The breakpoints of a clamped vector whose interior runs all have multiplicity order - 1.
std::vector<double> bezierBreakpoints(const KnotVector& knots);

/// Cuts off the knots before (after) `value` and clamps that end there. The value must have multiplicity order - 1, or
/// be the clamped end already. Returns how many control points fall away at that end.
std::optional<int> trimKnotsStart(KnotVector& knots, double value, double knotTol);
std::optional<int> trimKnotsEnd(KnotVector& knots, double value, double knotTol);

/// Maps clamped knots linearly so that the first `order` become a and the last `order` become b; b may be below a.
void mapKnotsToRange(double a, double b, KnotVector& knots);

} // namespace tessara::mesher
