/*
 * Checks the curve kernel from a control net to points, derivatives, lengths and closest points.
 * Fixture data is turned into a segment curve, and what the kernel finds there is compared with a
 * reference de Boor evaluation or with values known from the geometry. Other tests look at the
 * sizes and refusals that come before the conversion, and at clamping, which changes a control net
 * before it becomes segments. The last test covers the small array helpers on their own.
 */
#include "mesher/nurbs/curve_clamp.h"
#include "mesher/nurbs/curve_eval.h"
#include "mesher/nurbs/curve_evaluation.h"
#include "mesher/nurbs/kernel_arrays.h"
#include "tests/mesher/nurbs/kernel_fixtures.h"

#include <numbers>

namespace tessara::testing {
namespace {

using namespace mesher;

SegmentCurve segmentsOf(const FakeNurbsCurveData& data) {
    // A fixture that does not prepare throws here, which fails the test that made it.
    return createCurveEval()
        ->prepare(controlCurve(data), kKnotTol)
        .value(); // NOLINT(bugprone-unchecked-optional-access)
}

// Compares at each breakpoint and at one random parameter inside each span. Where the derivative
// jumps, the kernel asked for both sides returns the right-hand value, so the reference has to
// take that side too. The comparisons of the request rely on the enumerators running in the order
// Point, First, Second.
void expectSameCurve(const SegmentCurve& curve, const FakeNurbsCurveData& data, double pointTol, double derivativeTol) {
    for (double t : RandomNets().stations(curve.breakpoints)) {
        const Derivatives expected = deBoor(data, t);
        for (auto request : {DerivativeRequest::Point, DerivativeRequest::First, DerivativeRequest::Second}) {
            const CurveDerivatives d = nurbsCurveEvaluate(curve, t, request, BreakpointSide::Both, kTolerances).result;
            EXPECT_LT(error(d.point, expected.point), pointTol) << t;
            // A derivative that was not requested has to come back as zero.
            EXPECT_LT(error(d.first, request >= DerivativeRequest::First ? expected.first : Xyz{}), derivativeTol) << t;
            EXPECT_LT(error(d.second, request == DerivativeRequest::Second ? expected.second : Xyz{}), derivativeTol)
                << t;
        }
    }
}

TEST(NurbsCurveKernel, AgreesWithDeBoor) {
    RandomNets random;
    for (int degree = 1; degree <= 5; ++degree)
        for (int spans = 1; spans <= 8; ++spans)
            for (bool rational : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "degree " << degree << ", spans " << spans);
                const FakeNurbsCurveData data = random.curve(degree, rational, spans);
                const SegmentCurve curve = segmentsOf(data);
                EXPECT_EQ(curve.segmentCount(), spans);
                // The work size is found before the conversion, so it is a bound: the finished
                // segment form may be shorter but not longer.
                EXPECT_LE(segmentFormLength(curve), createCurveEval()->workSize(controlCurve(data)));
                expectSameCurve(curve, data, 1e-11, 1e-8);
            }
    // Rounding errors grow with the degree, so at 14 the points get a tolerance 1000 times wider.
    const FakeNurbsCurveData high = random.curve(14, true);
    expectSameCurve(segmentsOf(high), high, 1e-8, 1e-8);
}

TEST(NurbsCurveKernel, SizesTheArraysOfTheConversionFromTheKnots) {
    // The knot at 0.5 gives 3 breakpoints and two segments of 4 vectors, 3 + 8 * 3 = 27 reals.
    // Weights add a fourth real to each vector, so one rational segment takes 2 + 4 * 4 = 18.
    const struct {
        std::vector<double> knots;
        bool rational;
        CurveWorkSizes sizes;
        std::size_t segmentForm;
    } cases[] = {
        // One cubic segment: 2 breakpoints and 4 coefficient vectors of 3 reals.
        {{0, 0, 0, 0, 1, 1, 1, 1}, false, {52, 22, 176}, 2 + 4 * 3},
        {{0, 0, 0, 0, 1, 1, 1, 1}, true, {64, 22, 212}, 2 + 4 * 4},
        {{0, 0, 0, 0, 0.5, 1, 1, 1, 1}, false, {72, 24, 237}, 3 + 8 * 3},
    };
    RandomNets random;
    for (const auto& [knots, rational, sizes, segmentForm] : cases) {
        const FakeNurbsCurveData data = random.curveOn(knots, 3, rational);
        const CurveWorkSizes found = nurbsCurveWorkSizes(controlCurve(data));
        EXPECT_EQ(found.segmentLength, sizes.segmentLength);
        EXPECT_EQ(found.intWorkLength, sizes.intWorkLength);
        EXPECT_EQ(found.realWorkLength, sizes.realWorkLength);
        EXPECT_EQ(segmentFormLength(segmentsOf(data)), segmentForm);
    }
    // Four knots of order 3 call for 4 - 3 = 1 pole and this curve has none; such input gets a
    // length of zero.
    ControlCurve tooFewPoles;
    tooFewPoles.knots = {3, {0, 0, 1, 1}};
    EXPECT_EQ(nurbsCurveWorkSizes(tooFewPoles).segmentLength, 0U);
}

TEST(NurbsCurveKernel, RefusesKnotsThatItWouldConvertWrongly) {
    const struct {
        const char* fault;
        int degree;
        std::vector<double> knots;
    } cases[] = {
        {"unclamped", 3, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"open at the end only", 2, {0, 0, 0, 1, 2, 3, 4}},
        {"broken in the middle", 2, {0, 0, 0, 1, 1, 1, 2, 2, 2}},
        {"end repeated too often", 1, {0, 0, 0, 1, 1}},
        {"order 1", 0, {0, 1, 2}},
        {"no range", 1, {1, 1, 1, 1}},
        {"decreasing", 1, {1, 1, 0, 0}},
        {"out of order", 1, {0, 0, 2, 1, 3, 3}},
        {"no knots", 3, {}},
    };
    for (const auto& [fault, degree, knots] : cases)
        for (bool needsClamping : {false, true}) {
            // curveOn makes as many poles as the knots call for, so the knots alone cause the
            // refusal, whichever way the flag is set.
            ControlCurve curve = controlCurve(RandomNets().curveOn(knots, degree, false));
            curve.needsClamping = needsClamping;
            EXPECT_FALSE(createCurveEval()->prepare(curve, kKnotTol)) << fault;
        }

    // The flag does not make a clamped curve fail. Taking one pole away does, because the number
    // of knots must equal poles plus order.
    ControlCurve curve = controlCurve(RandomNets().curve(3, false));
    curve.needsClamping = true;
    EXPECT_TRUE(createCurveEval()->prepare(curve, kKnotTol));
    curve.poles.pop_back();
    EXPECT_FALSE(createCurveEval()->prepare(curve, kKnotTol));
}

TEST(NurbsCurveKernel, KnotsWithinTheToleranceAreOneBreakpoint) {
    const FakeNurbsCurveData data = RandomNets().curveOn({0, 0, 0, 0, 0.5, 0.5 + 1e-12, 1, 1, 1, 1}, 3, false);
    const SegmentCurve curve = segmentsOf(data);
    // The two close knots merge into the value of the first. The reference below still uses both,
    // so the merge must not move the curve noticeably.
    EXPECT_EQ(curve.breakpoints, (std::vector<double>{0, 0.5, 1}));
    const auto point = createCurveEval()->pointAt(curve, kTolerances, 0.7);
    ASSERT_TRUE(point.has_value());
    EXPECT_LT(error(*point, deBoor(data, 0.7).point), 1e-10);
}

TEST(NurbsCurveKernel, TellsTheSidesOfAKinkAndTheEndsOfTheRange) {
    // A polyline with velocities (3, 0, 0), (0, 4, 0) and (0, 2, 0) on its three unit spans: a
    // corner at 1, but just a change of speed at 2.
    const SegmentCurve curve = segmentsOf(bspline(1, {0, 0, 1, 2, 3, 3}, {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {3, 6, 0}}));
    const auto at = [&](double t, BreakpointSide side) {
        return nurbsCurveEvaluate(curve, t, DerivativeRequest::First, side, kTolerances);
    };
    // This parameter is near enough to the knot to count as lying on it, so the two sides are
    // compared and the right-hand derivative is returned.
    const CurveEvaluation kink = at(1 - 1e-10, BreakpointSide::Both);
    EXPECT_EQ(kink.status, CurveEvalStatus::DerivativeJumps);
    EXPECT_EQ(kink.knotPosition, KnotPosition::Interior);
    EXPECT_EQ(kink.result.first, Vector3(0, 4, 0));
    EXPECT_FALSE(kink.sameValueFlags[1] || kink.sameDirectionFlags[1]);
    EXPECT_EQ(at(1, BreakpointSide::Left).result.first, Vector3(3, 0, 0));
    EXPECT_EQ(at(1, BreakpointSide::Right).status, CurveEvalStatus::Ok);

    const CurveEvaluation slowsDown = at(2, BreakpointSide::Both);
    EXPECT_TRUE(!slowsDown.sameValueFlags[1] && slowsDown.sameDirectionFlags[1]);

    // A parameter 1e-9 past the end is taken as the end, while 1e-8 past either end is refused,
    // and so is NaN.
    EXPECT_EQ(at(3 + 1e-9, BreakpointSide::Both).result.point, Point3(3, 6, 0));
    for (double outside : {-1e-8, 3 + 1e-8, std::nan("")})
        EXPECT_EQ(at(outside, BreakpointSide::Both).status, CurveEvalStatus::OutOfRange);

    // The limits may come in either order and are cut to the range: from 0 to 1.5 the length is 3
    // * 1 + 4 * 0.5 = 5. An interval wholly outside gives no value rather than zero.
    EXPECT_NEAR(nurbsCurveArcLength(curve, 1.5, -5, kTolerances).value(), 5.0, 1e-12);
    EXPECT_EQ(nurbsCurveArcLength(curve, 3, 3, kTolerances), 0.0);
    EXPECT_FALSE(nurbsCurveArcLength(curve, 4, 5, kTolerances));
}

TEST(NurbsCurveKernel, MeasuresACircle) {
    const SegmentCurve circle = segmentsOf(quarterCircles(2.5, 4));
    const auto evaluator = createCurveEval();
    EXPECT_NEAR(evaluator->totalLength(circle, kTolerances) / (5 * std::numbers::pi), 1.0, 1e-8);
    // These parameters lie opposite each other on the circle, so the arc is half of it whichever
    // way it is run.
    const auto wrapped = evaluator->arcLength(circle, kTolerances, 0.625, 0.125);
    ASSERT_TRUE(wrapped.has_value());
    EXPECT_NEAR(*wrapped / (2.5 * std::numbers::pi), 1.0, 1e-8);
}

TEST(NurbsCurveKernel, ClampingKeepsThePointsOfTheInterval) {
    // With degree 3 and these 11 knots the curve is defined from knots[3] to knots[7], that is
    // from 3 to 7. The parts are that whole domain, one that starts between two knots and one
    // inside a single span. A start at 2.5, tried last, lies before the domain.
    const FakeNurbsCurveData data = RandomNets().curveOn({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 3, true);
    for (const Interval part : {Interval{3, 7}, Interval{3.5, 6}, Interval{4.2, 4.3}}) {
        ControlCurve curve = controlCurve(data);
        // The curve needs a box before the clamp, so that the last check in the loop can tell
        // whether the box follows the new poles.
        controlPolygonBox(curve);
        ASSERT_EQ(nurbsCurveClamp(curve, part.min, part.max, kKnotTol), CurveClampError::None);
        const SegmentCurve segments = nurbsCurveToSegments(curve, kKnotTol).value();
        EXPECT_EQ(segments.breakpoints.front(), part.min);
        EXPECT_EQ(segments.breakpoints.back(), part.max);
        expectSameCurve(segments, data, 1e-12, 1e-8);
        EXPECT_EQ(curve.box->max, ControlBox::of(curve.poles).max);
    }
    ControlCurve curve = controlCurve(data);
    EXPECT_EQ(nurbsCurveClamp(curve, 2.5, 7, kKnotTol), CurveClampError::Unusable);
}

TEST(NurbsCurveKernel, FindsTheClosestPointFromAPoorStart) {
    const auto evaluator = createCurveEval();
    const SegmentCurve circle = segmentsOf(quarterCircles(2, 4));
    // The grid of starts ends a step before the end of the range.
    for (double angle = 0.05; angle < 5.4; angle += 0.31) {
        const Point3 foot(2 * std::cos(angle), 2 * std::sin(angle), 0);
        // The query lies on the ray from the centre through foot, so foot is its closest point.
        // The start stays at angle 0 while foot moves on to 5.32 radians.
        const auto found = evaluator->closestPoint(circle, kTolerances, foot.scaled(1.2), {0.0, {2, 0, 0}});
        ASSERT_TRUE(found.has_value()) << angle;
        EXPECT_LT(found->point.distance(foot), 1e-5) << angle;
    }
    // Beyond the end of an open curve, from a start that was rounded past that end.
    const SegmentCurve line = segmentsOf(bspline(1, {0, 0, 0.1, 0.1}, {{0, 0, 0}, {1, 0, 0}}));
    // 0.1f widens to about 0.1000000015, just past the last knot; the search has to return the end
    // itself, exactly.
    const auto beyond = evaluator->closestPoint(line, kTolerances, {5, 1, 0}, {0.1f, {1, 0, 0}});
    ASSERT_TRUE(beyond.has_value());
    EXPECT_EQ(beyond->t, 0.1);
}

TEST(KernelArrays, FillCopyScaleAndMultiply) {
    std::array<int, 3> ints{};
    fillInts(ints, 7);
    zeroInts(std::span(ints).first(2));
    copyInts(std::array{4}, ints);
    EXPECT_EQ(ints, (std::array{4, 0, 7}));

    std::array y{1.0, 2.0};
    // The matrix is read column by column and the product is added to y: 1 + (1 + 30 + 500) = 532
    // and 2 + (2 + 40 + 600) = 644, which are then halved.
    matVecProduct<double>(std::array{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, std::array{1.0, 10.0, 100.0}, y);
    scaleReals<double>(y, 0.5);
    // A weight of zero has to leave y[0] alone without multiplying the NaN, since 0 * NaN is NaN.
    blendReals(y[0], std::nan(""), 0.0);
    EXPECT_EQ(y, (std::array{266.0, 322.0}));
}

} // namespace
} // namespace tessara::testing
