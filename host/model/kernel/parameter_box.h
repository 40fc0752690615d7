#pragma once

#include <algorithm>
#include <cmath>
#include <gp_XY.hxx>
#include <numbers>

namespace tessara::host {

inline constexpr double kHalfTurn = std::numbers::pi;
inline constexpr double kQuarterTurn = kHalfTurn / 2;
inline constexpr double kFullTurn = 2 * kHalfTurn;

/// The angle that differs from `angle` by whole turns and lies nearest to `reference`.
inline double unwrapAngle(double angle, double reference) {
    return reference + std::remainder(angle - reference, kFullTurn);
}

/// A closed range of one parameter.
struct Span {
    double first = HUGE_VAL;
    double last = -HUGE_VAL;

    double width() const { return last - first; }
    double at(double fraction) const { return first + fraction * width(); }
    double middle() const { return at(0.5); }
    bool contains(double t) const { return first <= t && t <= last; }
    double clamp(double t) const { return std::clamp(t, first, last); }
    /// The angle of the span that is nearest to `angle` around the circle.
    double clampAngle(double angle) const { return clamp(unwrapAngle(angle, middle())); }
    void include(double t) { *this = {std::min(first, t), std::max(last, t)}; }
};

/// The rectangle of parameters that a face covers.
struct ParameterBox {
    Span u;
    Span v;

    gp_XY at(double uFraction, double vFraction) const { return {u.at(uFraction), v.at(vFraction)}; }
    gp_XY middle() const { return at(0.5, 0.5); }
    bool contains(const gp_XY& uv) const { return u.contains(uv.X()) && v.contains(uv.Y()); }
    gp_XY clamp(const gp_XY& uv) const { return {u.clamp(uv.X()), v.clamp(uv.Y())}; }
};

} // namespace tessara::host
