#include "mesher/geometry/curve_search.h"

#include "mesher/foundation/dense.h"

#include <array>
#include <cmath>

namespace tessara::mesher {
namespace {

constexpr double kEndFraction = 1e-6;      ///< a fraction this near to 0 or 1 means that end of the span
constexpr double kSecantTolerance = 1e-10; ///< of the span's length
constexpr double kCubicTolerance = 1e-6;   ///< of the span's length
constexpr double kLeastStep = 1e-10;
constexpr int kSecantSteps = 20;
constexpr int kPatientSteps = 10; ///< after these, a search that is stuck gets nudged
constexpr double kNudge = 0.05;

/// The signed arc length from `ta` to `tb`; NaN when the curve cannot give it.
double arcLength(const Curve& curve, double ta, double tb) {
    double length = 0.0;
    if (std::isnan(tb) || curve.lengthBetween(std::min(ta, tb), std::max(ta, tb), length) == Status::Failed)
        return std::nan("");
    return tb < ta ? -length : length;
}

/// A parameter, and by how much its arc length overshoots the one wanted.
struct Try {
    double t;
    double miss;
};

/// Measures parameters against the arc length wanted, and remembers the best of them.
class Search {
public:
    Search(const Curve& searched, const MeasuredSpan& over, SpanStation start, double wanted)
        : curve(searched), span(over), from(start), fraction(wanted),
          distance((wanted - start.fraction) * over.length) {}

    Try measure(double t) {
        t = span.range.clamp(t);
        const Try tried{t, arcLength(curve, from.t, t) - distance};
        if (std::abs(tried.miss) < std::abs(best_.miss))
            best_ = tried;
        return tried;
    }
    bool isWithin(double relativeTolerance) const { return std::abs(best_.miss) <= relativeTolerance * span.length; }
    bool hasBest() const { return std::isfinite(best_.miss); }
    double best() const { return best_.t; }

    const Curve& curve;
    const MeasuredSpan span;
    const SpanStation from;
    const double fraction;
    const double distance; ///< the arc length wanted from `from`

private:
    Try best_{0.0, HUGE_VAL};
};

/// The slope between two tries, kept away from 0 and from infinity.
double secantSlope(Try previous, Try current, double leastStep, double leastSlope) {
    double step = current.t - previous.t;
    if (std::abs(step) < leastStep)
        step = step < 0.0 ? -kLeastStep : kLeastStep;
    const double slope = (current.miss - previous.miss) / step;
    if (std::abs(slope) < leastSlope)
        return slope < 0.0 ? -1.0 : 1.0;
    return slope;
}

/// Replaces a late secant step that has left the range or has stalled. `side` alternates between -1 and 1.
double nudged(const Search& search, double current, double next, double& side) {
    const Interval range = search.span.range;
    if (!range.contains(next) && search.hasBest()) {
        const double best = search.best();
        if (std::abs(next - search.from.t) <= std::abs(next - best)) {
            next = search.from.t + kNudge * std::abs(best - search.from.t);
        } else {
            next = best + kNudge * best * side;
            side = -side;
        }
    }
    next = range.clamp(next);
    if (std::abs(next - current) < search.span.parameterTolerance)
        next += kNudge * ((next < range.middle() ? range.min : range.max) - next);
    return next;
}

/// True when it has converged.
bool searchBySecant(Search& search) {
    const MeasuredSpan& span = search.span;
    Try current = search.measure(search.from.t + span.range.span() * (search.fraction - search.from.fraction));
    double slope = secantSlope({search.from.t, -search.distance}, current, span.parameterTolerance,
                               kSecantTolerance * span.length);
    double side = -1.0;
    for (int step = 0; step < kSecantSteps && !search.isWithin(kSecantTolerance); ++step) {
        double next = current.t - current.miss / slope;
        if (std::isnan(next))
            return false;
        if (step > kPatientSteps)
            next = nudged(search, current.t, next, side);
        const Try tried = search.measure(std::max(next, search.from.t));
        slope = secantSlope(current, tried, kLeastStep, kLeastStep);
        current = tried;
    }
    return search.isWithin(kSecantTolerance);
}

/// The parameter as a cubic in the arc length s from the start of the range.
struct ArcLengthCubic {
    double start;
    double c1, c2, c3;

    double at(double s) const { return start + s * (c1 + s * (c2 + s * c3)); }
    double derivativeAt(double s) const { return c1 + s * (2.0 * c2 + 3.0 * s * c3); }
};

/// The cubic that is exact at the thirds of the range; a straight line when there is none.
ArcLengthCubic fitArcLengthCubic(const Curve& curve, const MeasuredSpan& span) {
    constexpr int kRows = 3;
    std::array<double, kRows * 4> block{}; // by columns: s, s^2, s^3, then the parameter's advance
    double s = 0.0;
    double previous = span.range.min;
    for (int row = 0; row < kRows; ++row) {
        const double advance = span.range.span() * (row + 1) / kRows;
        const double t = span.range.clamp(span.range.min + advance);
        s += arcLength(curve, previous, t);
        previous = t;
        block[row] = s;
        block[row + kRows] = s * s;
        block[row + 2 * kRows] = s * s * s;
        block[row + 3 * kRows] = advance;
    }
    if (!gaussJordan(block, kRows, kRows, 1))
        return {span.range.min, span.range.span() / span.length, 0.0, 0.0};
    return {span.range.min, block[3 * kRows], block[3 * kRows + 1], block[3 * kRows + 2]};
}

/// Up to four tries: the cubic, a Newton step on it, a secant step, and the parabola through those three.
void refineByArcLengthCubic(Search& search, const ArcLengthCubic& cubic) {
    constexpr double kLeastRise = 1e-12; // of the span's length
    const double wanted = search.fraction * search.span.length;

    const Try a = search.measure(cubic.at(wanted));
    if (search.isWithin(kCubicTolerance))
        return;
    const Try b = search.measure(a.t - a.miss * cubic.derivativeAt(wanted + a.miss));
    if (search.isWithin(kCubicTolerance) || !(std::abs(b.miss - a.miss) > kLeastRise * search.span.length))
        return;
    const double firstDifference = (b.t - a.t) / (b.miss - a.miss);
    const Try c = search.measure(b.t - b.miss * firstDifference);
    if (search.isWithin(kCubicTolerance))
        return;

    // Newton's form of the parameter as a parabola in the miss, taken at a miss of 0.
    const double secondDifference = ((c.t - b.t) / (c.miss - b.miss) - firstDifference) / (c.miss - a.miss);
    const double t = a.t - a.miss * firstDifference + a.miss * b.miss * secondDifference;
    search.measure(t);
}

} // namespace

Status searchCurveParameter(const Curve& curve, const MeasuredSpan& span, SpanStation from, double fraction,
                            double& t) {
    if (std::abs(fraction) < kEndFraction || std::abs(1.0 - fraction) < kEndFraction) {
        t = fraction < 0.5 ? span.range.min : span.range.max;
        return Status::Ok;
    }
    Search search(curve, span, from, fraction);
    if (!searchBySecant(search))
        refineByArcLengthCubic(search, fitArcLengthCubic(curve, span));
    if (!search.hasBest())
        return fail();
    t = search.best();
    return Status::Ok;
}

} // namespace tessara::mesher
