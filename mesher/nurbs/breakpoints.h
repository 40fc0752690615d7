#pragma once

#include "mesher/nurbs/parameters.h"
#include "mesher/nurbs/power_basis.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

// Finding a parameter among the breakpoints of piecewise polynomials, and comparing the two sides of a breakpoint.
namespace tessara::mesher {

struct NurbsTolerances {
    double knotTol = 0.0;    ///< A parameter this fraction of the range from a breakpoint lies on it.
    double compareTol = 0.0; ///< Derivatives on the two sides of a breakpoint that differ by this fraction are equal.
    double distTol = 0.0;    ///< A closest-point search may stop at this distance, in model units.
};

/// From the first breakpoint to the last.
inline Interval rangeOf(std::span<const double> breakpoints) {
    return {breakpoints.front(), breakpoints.back()};
}

enum class KnotPosition { InsideSpan = 0, First = 1, Last = 2, Interior = 3 };

struct SpanLocation {
    KnotPosition knotPosition;
    int span; ///< On an interior breakpoint, the span that ends there.

    /// Where the parameter lies in `span`.
    Local local() const {
        if (knotPosition == KnotPosition::InsideSpan)
            return Local::General;
        return knotPosition == KnotPosition::First ? Local::Zero : Local::One;
    }
};

inline bool hasDegenerateRange(std::span<const double> breakpoints, double knotTol) {
    return breakpoints.size() < 2 || std::abs(breakpoints.back() - breakpoints.front()) <= knotTol;
}

/// Nothing when t lies outside the range by the tolerance or more. Of two breakpoints within the tolerance, an end of
/// the range wins, then the lower one.
inline std::optional<SpanLocation> locateParameter(std::span<const double> breakpoints, double t, double knotTol) {
    const double tolerance = knotTol * (breakpoints.back() - breakpoints.front());
    const auto liesOn = [=](double breakpoint) { return t == breakpoint || std::abs(t - breakpoint) < tolerance; };
    if (liesOn(breakpoints.front()))
        return SpanLocation{KnotPosition::First, 0};
    if (liesOn(breakpoints.back()))
        return SpanLocation{KnotPosition::Last, static_cast<int>(breakpoints.size()) - 2};
    if (!(breakpoints.front() < t && t < breakpoints.back()))
        return std::nullopt;
    const auto spanEnd = std::partition_point(breakpoints.begin() + 1, breakpoints.end() - 1,
                                              [&](double breakpoint) { return breakpoint < t && !liesOn(breakpoint); });
    return SpanLocation{liesOn(*spanEnd) ? KnotPosition::Interior : KnotPosition::InsideSpan,
                        static_cast<int>(spanEnd - breakpoints.begin()) - 1};
}

struct VectorComparison {
    bool sameValue;     ///< The difference is at most the tolerance times the longer vector.
    bool sameDirection; ///< The unit vectors differ by at most the tolerance.
};

inline VectorComparison nurbsCompareVectors(const Vector3& a, const Vector3& b, double tolerance) {
    const double lengthA = a.length();
    const double lengthB = b.length();
    if (lengthA == 0.0 || lengthB == 0.0)
        return {lengthA == lengthB, lengthA == lengthB};
    if ((a - b).length() <= tolerance * std::max(lengthA, lengthB))
        return {true, true};
    return {false, (a / lengthA - b / lengthB).length() <= tolerance};
}

} // namespace tessara::mesher
