/*
 * Supplies the curve and surface kernel tests with shared tolerances, random nets and an error
 * measure. Nets are made in the fake data format, which the de Boor reference reads directly, and
 * are translated into the kernel's control nets here, so both sides of a comparison start from the
 * same numbers.
 */
#pragma once

#include "mesher/nurbs/surf_data.h"
#include "tests/support/de_boor.h"

#include <gtest/gtest.h>

#include <random>

namespace tessara::testing {

inline constexpr double kKnotTol = 1e-9;
inline constexpr mesher::NurbsTolerances kTolerances{kKnotTol, 1e-6, 1e-9};

inline mesher::ControlCurve controlCurve(const FakeNurbsCurveData& data) {
    mesher::ControlCurve curve;
    curve.knots = {data.degree + 1, data.knots};
    curve.descriptor.rational = data.flags.rational;
    curve.descriptor.closed = data.flags.closed;
    // The weights are read for a rational curve only, so other fixtures may leave them empty.
    for (std::size_t i = 0; i < data.points.size(); ++i)
        curve.poles.push_back(mesher::Homogeneous::weighted(mesher::Point3(data.points[i]),
                                                            curve.descriptor.rational ? data.weights[i] : 1.0));
    return curve;
}

inline mesher::ControlSurf controlSurf(const FakeNurbsSurfData& data) {
    mesher::ControlSurf surf;
    surf.uKnots = {data.degreeU + 1, data.knotsU};
    surf.vKnots = {data.degreeV + 1, data.knotsV};
    surf.descriptor.rational = data.flags.rationalU || data.flags.rationalV;
    surf.descriptor.declaredClosed = {data.flags.closedU, data.flags.closedV};
    // The fake data runs fastest along v and the kernel's poles along u, so the loops transpose.
    // With countU = 3 and countV = 2 the source indices are 0, 2, 4, 1, 3, 5. Unlike for curves,
    // the weights are read in either case.
    for (int j = 0; j < data.countV; ++j)
        for (int i = 0; i < data.countU; ++i)
            surf.poles.push_back(mesher::Homogeneous::weighted(mesher::Point3(data.points[i * data.countV + j]),
                                                               data.weights[i * data.countV + j]));
    return surf;
}

/// Nets of size about 1 with uneven, repeated knots.
class RandomNets {
public:
    double uniform(double low, double high) { return low + (high - low) * (engine_() / 0x1p32); }
    Xyz point() { return {uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)}; }

    FakeNurbsCurveData curve(int degree, bool rational, int spans = 4) {
        std::vector<double> knots(degree + 1, uniform(-3, 3));
        for (int span = 1; span <= spans; ++span) {
            const double knot = knots.back() + uniform(0.2, 2);
            // An interior knot is repeated 1 to degree times, which keeps the curve continuous;
            // one more would let it break. Steps of at least 0.2 keep neighbouring knots far
            // outside kKnotTol.
            knots.insert(knots.end(), span == spans ? degree + 1 : 1 + engine_() % degree, knot);
        }
        return curveOn(knots, degree, rational);
    }
    FakeNurbsCurveData curveOn(const std::vector<double>& knots, int degree, bool rational) {
        FakeNurbsCurveData made = bspline(degree, knots, {});
        made.flags.rational = rational;
        // Makes knots minus order poles, even for malformed knots, and none when there are too
        // few. The signed size keeps the comparison right for an empty vector.
        for (int i = degree + 1; i < std::ssize(knots); ++i) {
            made.points.push_back(point());
            made.weights.push_back(rational ? uniform(0.5, 2) : 1.0);
        }
        return made;
    }
    FakeNurbsSurfData surface(const FakeNurbsCurveData& alongU, const FakeNurbsCurveData& alongV) {
        // The points of both curves are ignored and fresh ones drawn. The flag of alongU alone
        // decides on random weights, so callers give both curves the same one.
        FakeNurbsSurfData made = tensorProduct(alongU, alongV, [&](const Xyz&, const Xyz&) { return point(); });
        if (alongU.flags.rational)
            for (double& weight : made.weights)
                weight = uniform(0.5, 2);
        return made;
    }

    /// Every breakpoint, and a parameter inside every span.
    std::vector<double> stations(const std::vector<double>& breakpoints) {
        std::vector<double> values = breakpoints;
        for (std::size_t i = 1; i < breakpoints.size(); ++i)
            values.push_back(uniform(breakpoints[i - 1], breakpoints[i]));
        return values;
    }

private:
    // The fixed seed makes each new RandomNets repeat the same sequence; a test that wants
    // different nets has to keep one object.
    std::mt19937 engine_{7};
};

/// The error relative to the expected vector, or to 1 when that is shorter.
inline double error(const mesher::Triple& actual, const Xyz& expected) {
    const mesher::Vector3 wanted(expected);
    return (asVector3(actual) - wanted).length() / std::max(1.0, wanted.length());
}

} // namespace tessara::testing
