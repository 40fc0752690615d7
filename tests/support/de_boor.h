// NURBS for tests, described as a host would: an evaluation that shares nothing with the kernel, and some exact shapes.
#pragma once

#include "tests/support/fake_host_data.h"

#include <array>
#include <cmath>
#include <vector>

namespace tessara::testing {

/// A value with its first and second derivative, so that the plain algorithm differentiates itself.
struct Jet {
    long double value = 0, first = 0, second = 0;

    Jet operator+(const Jet& b) const { return {value + b.value, first + b.first, second + b.second}; }
    Jet operator-(const Jet& b) const { return {value - b.value, first - b.first, second - b.second}; }
    Jet operator*(const Jet& b) const {
        return {value * b.value, first * b.value + value * b.first,
                second * b.value + 2 * first * b.first + value * b.second};
    }
    Jet inverse() const {
        const long double r = 1 / value;
        return {r, -first * r * r, (2 * first * first * r - second) * r * r};
    }
};

using WeightedJet = std::array<Jet, 4>;

/// De Boor's algorithm. A knot belongs to the span after it, the end of the domain to the last span.
template <class PoleAt>
WeightedJet deBoor(const std::vector<double>& knots, int degree, Jet t, PoleAt poleAt) {
    int span = degree;
    while (span + degree + 2 < std::ssize(knots) && knots[span + 1] <= t.value)
        ++span;
    std::vector<WeightedJet> d;
    for (int j = 0; j <= degree; ++j)
        d.push_back(poleAt(span - degree + j));
    for (int r = 1; r <= degree; ++r)
        for (int j = degree; j >= r; --j) {
            const Jet low{knots[span - degree + j]}, high{knots[span + 1 + j - r]};
            const Jet alpha = (t - low) * (high - low).inverse();
            for (int c = 0; c < 4; ++c)
                d[j][c] = (Jet{1} - alpha) * d[j - 1][c] + alpha * d[j][c];
        }
    return d[degree];
}

template <class Data>
WeightedJet weightedPole(const Data& data, int index) {
    const long double w = data.weights.empty() ? 1 : data.weights[index];
    const Xyz& p = data.points[index];
    return {Jet{w * p[0]}, Jet{w * p[1]}, Jet{w * p[2]}, Jet{w}};
}

struct Derivatives {
    Xyz point{}, first{}, second{};

    explicit Derivatives(const WeightedJet& h) {
        for (int c = 0; c < 3; ++c) {
            const Jet x = h[c] * h[3].inverse();
            point[c] = static_cast<double>(x.value);
            first[c] = static_cast<double>(x.first);
            second[c] = static_cast<double>(x.second);
        }
    }
};

inline Derivatives deBoor(const FakeNurbsCurveData& curve, double t) {
    return Derivatives(deBoor(curve.knots, curve.degree, {t, 1}, [&](int i) { return weightedPole(curve, i); }));
}

/// The derivatives are taken along `direction` in the parameter plane.
inline Derivatives deBoor(const FakeNurbsSurfData& surf, Uv at, Uv direction = {}) {
    return Derivatives(deBoor(surf.knotsU, surf.degreeU, {at.u, direction.u}, [&](int i) {
        return deBoor(surf.knotsV, surf.degreeV, {at.v, direction.v},
                      [&](int j) { return weightedPole(surf, i * surf.countV + j); });
    }));
}

inline FakeNurbsCurveData bspline(int degree, std::vector<double> knots, std::vector<Xyz> points,
                                  std::vector<double> weights = {}) {
    FakeNurbsCurveData curve;
    curve.flags.rational = !weights.empty();
    curve.degree = degree;
    curve.knots = std::move(knots);
    curve.points = std::move(points);
    curve.weights = std::move(weights);
    return curve;
}

/// `quarters` exact quarter circles about the origin of the xy plane, counter-clockwise from `startAngle`, with the
/// parameter range [first, first + 1].
inline FakeNurbsCurveData quarterCircles(double radius, int quarters, double startAngle = 0.0, double first = 0.0) {
    FakeNurbsCurveData curve = bspline(2, {first}, {});
    curve.flags = {.rational = true, .closed = quarters == 4};
    for (int i = 0; i <= 2 * quarters; ++i) {
        const double weight = i % 2 ? std::sqrt(0.5) : 1.0, angle = startAngle + i * std::atan(1.0);
        curve.points.push_back({radius / weight * std::cos(angle), radius / weight * std::sin(angle), 0.0});
        curve.weights.push_back(weight);
        if (i % 2 == 0)
            curve.knots.insert(curve.knots.end(), 2, first + 0.5 * i / quarters);
    }
    curve.knots.push_back(first + 1);
    return curve;
}

/// The surface whose control point (i, j) is combine(point i of `alongU`, point j of `alongV`).
template <class Combine>
FakeNurbsSurfData tensorProduct(const FakeNurbsCurveData& alongU, const FakeNurbsCurveData& alongV, Combine combine) {
    FakeNurbsSurfData surf;
    surf.flags = {alongU.flags.rational, alongV.flags.rational, alongU.flags.closed, alongV.flags.closed};
    surf.countU = static_cast<int>(alongU.points.size());
    surf.countV = static_cast<int>(alongV.points.size());
    surf.degreeU = alongU.degree;
    surf.degreeV = alongV.degree;
    surf.knotsU = alongU.knots;
    surf.knotsV = alongV.knots;
    for (int i = 0; i < surf.countU; ++i)
        for (int j = 0; j < surf.countV; ++j) {
            surf.points.push_back(combine(alongU.points[i], alongV.points[j]));
            surf.weights.push_back(
                static_cast<double>(weightedPole(alongU, i)[3].value * weightedPole(alongV, j)[3].value));
        }
    return surf;
}

/// A profile of points (radius, height, 0) along v, turned about the z axis along u.
inline FakeNurbsSurfData revolved(const FakeNurbsCurveData& profile, int quarters = 4, double first = 0.0) {
    return tensorProduct(quarterCircles(1.0, quarters, 0.0, first), profile, [](const Xyz& c, const Xyz& p) {
        return Xyz{c[0] * p[0], c[1] * p[0], p[1]};
    });
}

/// A curve in the xy plane along u, drawn out to z = height along v.
inline FakeNurbsSurfData extruded(const FakeNurbsCurveData& section, double height) {
    return tensorProduct(section, bspline(1, {0, 0, 1, 1}, {{0, 0, 0}, {0, 0, height}}),
                         [](const Xyz& c, const Xyz& p) {
                             return Xyz{c[0], c[1], p[2]};
                         });
}

inline FakeNurbsSurfData nurbsSphere(double radius, double first = 0.0) {
    return revolved(quarterCircles(radius, 2, -2 * std::atan(1.0), first), 4, first);
}

} // namespace tessara::testing
