/*
 * Checks curves set up from host edges or directly from points: evaluation, projection, length,
 * boxes and the search for a parameter at a fraction of the length. Most edges lie on a fake
 * circle whose host parameter is the angle, and a shared check walks a copy of the curve and
 * compares it with the analytic circle. The same edges go through the curve made for the shape and
 * the general QelCurve, so both must agree on start, direction and length.
 */
#include "mesher/geometry/arc_curve.h"
#include "mesher/geometry/circle_curve.h"
#include "mesher/geometry/curve_search.h"
#include "mesher/geometry/line_curve.h"
#include "mesher/geometry/qel_curve.h"
#include "tests/mesher/geometry/oblique_frame.h"
#include "tests/support/fake_host.h"
#include "tests/support/fake_host_data.h"

namespace tessara::mesher {
namespace {

using namespace testing::oblique;
using testing::FakeCurve;
using testing::FakeEntity;
using testing::FakeHost;

constexpr double kRadius = 2.0;

Point3 pointOf(const Curve& curve, double t) {
    Point3 point;
    EXPECT_EQ(curve.evaluate(t, point), Status::Ok);
    return point;
}

CurvePoint projection(const Curve& curve, const Point3& target, double guess = noStartParameter) {
    CurvePoint nearest;
    EXPECT_EQ(curve.project(target, guess, nearest), Status::Ok);
    return nearest;
}

/// An edge on the oblique circle from angle `from` to angle `to`; the host's curve always turns counter-clockwise.
FakeEntity& circularEdge(FakeHost& host, double from, double to) {
    // The host range is sorted: an edge from 1.1 to 0.3 has the range 0.3 to 1.1, its first vertex
    // at 1.1 and a sense of false.
    const FakeCurve curve([](double t) { return polar(kRadius, t).copyOut(); }, std::min(from, to), std::max(from, to));
    std::vector<Xyz> ends{curve.point(from)};
    // A full turn gets a single vertex, as both ends are the same point; the margin absorbs
    // rounding in the difference of the angles.
    if (std::abs(to - from) < 2 * pi - 1e-9)
        ends.push_back(curve.point(to));
    return host.edge(GeomType::Circle, curve, ends)
        .setData(testing::FakeCircleData(origin.copyOut(), kRadius, ez.copyOut(), polar(kRadius, 0).copyOut()))
        .setSameSense(from < to);
}

/// Checks a copy of `curve` against the edge that `circularEdge` makes.
void expectFollowsCircle(const Curve& original, double from, double to) {
    // Working on the copy makes state lost in clone() show up in each test that calls this.
    const std::unique_ptr<Curve> curve = original.clone();
    const Interval range = curve->range();
    EXPECT_NEAR(curve->length(), kRadius * std::abs(to - from), 1e-7);
    for (const double fraction : {0.0, 0.01, 0.25, 0.5, 0.8, 0.99, 1.0}) {
        const double t = range.min + fraction * range.span();
        const double angle = from + fraction * (to - from);
        EXPECT_TRUE(near(pointOf(*curve, t), polar(kRadius, angle), 1e-7));

        const CurvePoint nearest = projection(*curve, polar(1.2 * kRadius, angle, 0.3));
        EXPECT_TRUE(near(nearest.point, polar(kRadius, angle), 1e-7));
        // The parameter is checked through its point, not against t, because on a closed curve
        // both ends of the range give the same point.
        EXPECT_TRUE(near(pointOf(*curve, nearest.t), nearest.point, 1e-7));

        double length = 0.0;
        ASSERT_EQ(curve->lengthBetween(range.min, t, length), Status::Ok);
        EXPECT_NEAR(length, fraction * curve->length(), 1e-7);
    }
}

TEST(Curves, OpenEdgesRunFromTheirFirstVertexToTheirSecond) {
    // Besides both directions, these cover a half turn, whose opposite ends do not fix a plane, a
    // sweep of 5.5, and one of 6.2 that is almost closed but must count as open.
    for (const auto& [from, to] : {std::pair{0.3, 1.1}, {1.1, 0.3}, {0.0, pi}, {-1.0, 4.5}, {4.5, -1.0}, {6.2, 0.0}}) {
        SCOPED_TRACE(::testing::Message() << from << " to " << to);
        FakeHost host;
        const FakeEntity& edge = circularEdge(host, from, to);
        ArcCurve arc;
        QelCurve general;
        for (Curve* curve : std::initializer_list<Curve*>{&arc, &general}) {
            ASSERT_EQ(curve->init(edge), Status::Ok);
            EXPECT_FALSE(curve->isClosed());
            expectFollowsCircle(*curve, from, to);
        }
    }
}

TEST(Curves, ClosedEdgesStartAtTheirVertexAndTurnAsTheHostSays) {
    for (const double turn : {2 * pi, -2 * pi}) {
        for (const bool vertexUsedTwice : {false, true}) {
            FakeHost host;
            FakeEntity& edge = circularEdge(host, 0.7, 0.7 + turn);
            // Adds a separate vertex at the same place; the edge then has two and must still be
            // taken as closed.
            if (vertexUsedTwice)
                edge.use(host.vertex(polar(kRadius, 0.7).copyOut()));
            CircleCurve circle;
            QelCurve general;
            for (Curve* curve : std::initializer_list<Curve*>{&circle, &general}) {
                ASSERT_EQ(curve->init(edge), Status::Ok);
                EXPECT_TRUE(curve->clone()->isClosed());
                expectFollowsCircle(*curve, 0.7, 0.7 + turn);
            }
            EXPECT_TRUE(near(circle.normal(), turn > 0 ? ez : -ez));
        }
    }
}

TEST(Curves, TheHostsCurveOverrulesAWrongSenseFlag) {
    FakeHost host;
    // The vertices run with the host curve, so the flag contradicts them. The result must still
    // start at 0.3 and have the length 2 * 1.7 = 3.4.
    const FakeEntity& edge = circularEdge(host, 0.3, 2.0).setSameSense(false);
    ArcCurve arc;
    QelCurve general;
    for (Curve* curve : std::initializer_list<Curve*>{&arc, &general}) {
        ASSERT_EQ(curve->init(edge), Status::Ok);
        expectFollowsCircle(*curve, 0.3, 2.0);
    }
}

TEST(Curves, EdgesWithUnfitVerticesAreRefused) {
    FakeHost host;
    const FakeCurve segment([](double t) { return Xyz{t, 0, 0}; }, 0, 1);
    EXPECT_EQ(QelCurve().init(host.edge(GeomType::OtherCurve, segment, {{0, 1, 0}, {1, 1, 0}})), Status::Failed);
    EXPECT_EQ(LineCurve().init(host.edge(GeomType::Line, segment, {{0, 0, 0}})), Status::Failed);
    EXPECT_EQ(ArcCurve().init(circularEdge(host, 0, 2 * pi)), Status::Failed);
    EXPECT_EQ(ArcCurve().init(circularEdge(host, 0, 1).use(host.vertex({0, 0, 0}))), Status::Failed);
}

TEST(LineCurve, ProjectsOntoItsExtensionAndSurvivesZeroLength) {
    FakeHost host;
    const FakeCurve segment([](double t) { return at(t, 0, 0).copyOut(); }, 0, 4);
    LineCurve line;
    ASSERT_EQ(line.init(host.edge(GeomType::Line, segment, {segment.point(4), segment.point(0)})), Status::Ok);
    EXPECT_NEAR(line.length(), 4, 1e-12);
    // The edge starts at x = 4 and t is a fraction of its length: 4 - 0.25 * 4 = 3. Below, x = -2
    // gives (4 + 2) / 4 = 1.5, as t is not clamped to the segment.
    EXPECT_TRUE(near(pointOf(line, 0.25), at(3, 0, 0)));
    EXPECT_NEAR(projection(line, at(-2, 1, 5)).t, 1.5, 1e-12);

    line.setFromPointAndDirection(origin, {});
    EXPECT_EQ(projection(line, at(1, 1, 1)).t, 0.0);
    EXPECT_TRUE(near(projection(line, at(1, 1, 1)).point, origin));
}

TEST(ArcCurve, APointOffTheArcGoesToTheEndNearerInAngle) {
    ArcCurve arc;
    ASSERT_EQ(arc.setUp(origin, kRadius, polar(kRadius, 0), polar(kRadius, 2), ez), Status::Ok);
    // The arc spans the angles 0 to 2, so 1 + pi lies opposite its middle: just before it the end
    // is nearer, just after it the start. The centre has no angle and goes to the start.
    EXPECT_EQ(projection(arc, polar(5, 1 + pi - 0.01)).t, arc.length());
    EXPECT_EQ(projection(arc, polar(5, 1 + pi + 0.01)).t, 0.0);
    EXPECT_EQ(projection(arc, origin).t, 0.0);
}

TEST(Curves, BoxesHoldOnlyTheirSamples) {
    const double s = std::sqrt(0.5);
    CircleCurve circle;
    ASSERT_EQ(circle.setUp({}, {s, s, 0}, 1, {0, 0, 1}), Status::Ok);
    // The box stops at s = 0.707 while the circle reaches 1 on both axes, so it is no strict
    // bound. The arc's box below fits its two ends and its middle at 135 degrees.
    EXPECT_TRUE(near(circle.box().minCorner(), Point3(-s, -s, 0), 1e-6));
    EXPECT_TRUE(near(circle.box().maxCorner(), Point3(s, s, 0), 1e-6));

    ArcCurve arc;
    ASSERT_EQ(arc.setUp({}, 1, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}), Status::Ok);
    EXPECT_TRUE(near(arc.box().minCorner(), Point3(-s, -1, 0), 1e-6));
    EXPECT_TRUE(near(arc.box().maxCorner(), Point3(1, s, 0), 1e-6));
}

TEST(QelCurve, StartsTheHostInsideTheRangeAndOnTheRightSideOfTheSeam) {
    // Both ends of this range round outward as floats.
    const double t0 = 0.7, t1 = t0 + 2 * pi + 1e-7;
    ASSERT_LT(static_cast<float>(t0), t0);
    const FakeCurve circle([](double t) { return polar(kRadius, t).copyOut(); }, t0, t1);
    for (const bool sense : {true, false}) {
        QelCurve curve;
        ASSERT_EQ(curve.sample(circle, sense, 5), Status::Ok);
        // Five samples lie a quarter turn apart, so 3.0 past the start is nearest to the one at
        // pi. The first and last samples coincide in space; a target just before the seam must
        // start at t1, or the host would search from the wrong end.
        for (const auto& [angle, start] : {std::pair{t0 + 0.1, t0}, {t0 - 0.1, t1}, {t0 + 3.0, t0 + pi}}) {
            projection(curve, polar(kRadius, angle));
            EXPECT_NEAR(circle.lastGuess, start, 1e-6);
            EXPECT_TRUE(curve.range().contains(circle.lastGuess));
        }
        // A reversed curve maps t to t0 + t1 - t, so both guesses mean 1.4 on the host. A guess
        // from the caller is passed on, not replaced by a sample.
        projection(curve, polar(kRadius, 1.5), sense ? 1.4 : t0 + t1 - 1.4);
        EXPECT_NEAR(circle.lastGuess, 1.4, 1e-12);
    }
}

/// A straight host curve whose arc length from the origin is the increasing function `s`.
class StretchedLine final : public QelCurveGeom {
public:
    StretchedLine(std::function<double(double)> s, Range range) : s_(std::move(s)), range_(range) {}
    Range range() const override { return range_; }
    Xyz point(double t) const override { return {s_(t), 0, 0}; }
    Projection project(const Xyz&, double guess) const override { return {guess, point(guess)}; }
    double length(double ta, double tb) const override { return s_(tb) - s_(ta); }

private:
    std::function<double(double)> s_;
    Range range_;
};

TEST(CurveSearch, FindsTheParameterAtAFractionOfTheLength) {
    struct Case {
        const char* name;
        StretchedLine line;
        double tolerance;
    };
    // Each length function strains the search differently. With t * t the speed is zero at the
    // start and fraction 0.03 lies at t = 0.173; with the exponential, half the length lies at
    // 101.43, well past the middle of the range.
    const Case cases[] = {
        {"long range", {[](double t) { return 1e-3 * t; }, {0, 1e6}}, 1e-10},
        {"offset range", {[](double t) { return std::exp(t - 100); }, {100, 102}}, 1e-10},
        {"uneven speed", {[](double t) { return t + 0.8 * std::sin(t); }, {-2, 5}}, 1e-10},
        {"start at rest", {[](double t) { return t * t; }, {0, 1}}, 1e-10},
        // No secant converges on a staircase, so this takes the cubic as well.
        {"rounded lengths", {[](double t) { return std::round(std::exp(t - 100) * 1e7) * 1e-7; }, {100, 102}}, 1e-6},
    };
    for (const auto& [name, line, tolerance] : cases) {
        QelCurve curve;
        ASSERT_EQ(curve.sample(line, true, 5), Status::Ok);
        const MeasuredSpan span{curve.range(), curve.length(), 1e-6 * curve.range().span()};
        SpanStation from{0.0, span.range.min};
        for (const double fraction : {0.0, 0.03, 0.2, 0.5, 0.55, 0.97, 1.0}) {
            double t = 0.0;
            ASSERT_EQ(searchCurveParameter(curve, span, from, fraction, t), Status::Ok);
            // Both stations may be off by the tolerance, hence twice its value.
            EXPECT_NEAR(line.length(from.t, t) / span.length, fraction - from.fraction, 2 * tolerance)
                << name << " at " << fraction;
            // Each search sets out from the station just found, so 0.2 is sought from 0.03.
            from = {fraction, t};
        }
    }
}

TEST(CurveSearch, FailsWhenTheCurveHasNoLength) {
    const StretchedLine broken([](double) { return std::nan(""); }, {0, 1});
    QelCurve curve;
    // Sampling accepts the NaN points, so the failure has to come from the search, which is handed
    // a span with a usable length.
    ASSERT_EQ(curve.sample(broken, true, 5), Status::Ok);
    double t = 0.0;
    EXPECT_EQ(searchCurveParameter(curve, {{0, 1}, 1.0, 1e-6}, {}, 0.5, t), Status::Failed);
}

} // namespace
} // namespace tessara::mesher
