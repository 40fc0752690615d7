/*
 * Checks NurbsCurve against a reference evaluator, deBoor, or against a plain formula, so that the
 * expected points do not come from the class under test. The fixture wraps the data and its
 * vertices in an edge of a fake host, initialises a curve from that edge and compares points,
 * lengths and projections. The cases cover direction, closure, projection from good and bad
 * guesses, and curves that have to be approximated. Failing input is expected to be reported by
 * init as Status::Failed.
 */
#include "mesher/geometry/nurbs_curve.h"
#include "tests/mesher/geometry/oblique_frame.h"
#include "tests/support/de_boor.h"
#include "tests/support/fake_host.h"

namespace tessara::testing {
namespace {

using namespace mesher;
using oblique::near;
using oblique::pi;

class NurbsCurveTest : public ::testing::Test {
protected:
    FakeEntity& edgeOf(const FakeNurbsCurveData& data, const std::vector<Xyz>& vertices) {
        // A B-spline of degree p with n control points is defined from knot p to knot n only, so
        // the host's curve gets exactly that range. For the periodic loop below, knots -12 to 2
        // with degree 3 and 11 points give -9 to -1.
        const FakeCurve curve([=](double t) { return deBoor(data, t).point; }, data.knots[data.degree],
                              data.knots[data.points.size()]);
        return host_.edge(GeomType::NurbsCurve, curve, vertices).setData(data);
    }
    /// An edge whose NURBS data are unusable, so that only the formula describes it.
    FakeEntity& edgeOf(const FakeCurve& curve, const std::vector<Xyz>& vertices) {
        return host_.edge(GeomType::NurbsCurve, curve, vertices).setData(FakeNurbsCurveData());
    }
    static NurbsCurve built(const QelEntity& edge) {
        NurbsCurve curve;
        EXPECT_EQ(curve.init(edge), Status::Ok);
        return curve;
    }
    static Point3 pointAt(const Curve& curve, double t) {
        Point3 point;
        EXPECT_EQ(curve.evaluate(t, point), Status::Ok);
        return point;
    }

private:
    // Owns the edges that both edgeOf overloads return by reference, so those references hold for
    // the length of one test.
    FakeHost host_;
};

TEST_F(NurbsCurveTest, RunsFromTheStartVertexToTheEndVertex) {
    const auto data = bspline(2, {1, 1, 1, 1.5, 4, 4, 4}, {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {5, 0, 0}}, {1, 2, 0.5, 1});
    const NurbsCurve forward = built(edgeOf(data, {{0, 0, 0}, {5, 0, 0}}));
    // The curve that is cloned dies at the end of this statement, so the clone has to stand on its
    // own.
    const auto backward = built(edgeOf(data, {{5, 0, 0}, {0, 0, 0}})).clone();
    for (double t : {1.0, 1.2, 1.5, 3.0, 4.0}) {
        EXPECT_TRUE(near(pointAt(forward, t), Point3(deBoor(data, t).point)));
        // Swapping the vertices reverses the curve but keeps its range of 1 to 4, so the host's t
        // is found at 1 + 4 - t.
        EXPECT_TRUE(near(pointAt(*backward, 5 - t), Point3(deBoor(data, t).point)));
    }
    // A parameter beyond the range gives the end point, not an extrapolation.
    EXPECT_TRUE(near(pointAt(forward, 9), Point3(5, 0, 0)));
    EXPECT_FALSE(forward.isClosed());
    // Both vertices lie 9 away from the curve's ends, so neither direction fits and init must
    // refuse.
    EXPECT_EQ(NurbsCurve().init(edgeOf(data, {{0, 9, 0}, {5, 9, 0}})), Status::Failed);
}

TEST_F(NurbsCurveTest, AClosedEdgeTurnsAsSameSenseSays) {
    FakeNurbsCurveData circle = quarterCircles(2, 4);
    // With the flag cleared, closure has to be recognised without its help.
    circle.flags.closed = false;
    for (std::size_t vertexUses : {1, 2})
        for (bool sameSense : {true, false}) {
            const NurbsCurve curve =
                built(edgeOf(circle, std::vector<Xyz>(vertexUses, {2, 0, 0})).setSameSense(sameSense));
            EXPECT_TRUE(curve.isClosed());
            // Start and end coincide, so the vertices cannot tell the direction and sameSense
            // decides. A quarter of the way round the circle of radius 2 is (0, 2, 0) forwards and
            // (0, -2, 0) backwards.
            EXPECT_TRUE(near(pointAt(curve, 0.25), Point3(0, sameSense ? 2 : -2, 0)));
            EXPECT_NEAR(curve.length(), 4 * pi, 1e-7);
        }
}

TEST_F(NurbsCurveTest, ProjectsOntoTheNearestTurnOfASpiralWhateverTheGuess) {
    // A float cannot hold either end of the range.
    FakeNurbsCurveData spiral = bspline(3, std::vector<double>(3, 0.7), {});
    for (int i = 0; i < 40; ++i)
        spiral.points.push_back({(1 + 0.02 * i) * std::cos(0.5 * i), (1 + 0.02 * i) * std::sin(0.5 * i), 0});
    // Together with the three knots above, this repeats each end knot four times, as a clamped
    // cubic needs: 3 + 37 + 4 = 44 knots for 40 points, running from 0.7 to 8.1.
    for (int i = 0; i <= 37; ++i)
        spiral.knots.insert(spiral.knots.end(), i < 37 ? 1 : 4, 0.7 + 0.2 * i);
    const NurbsCurve curve = built(edgeOf(spiral, {spiral.points.front(), spiral.points.back()}));
    for (int i = 0; i <= 200; ++i) {
        const double t = curve.range().min + curve.range().span() * i / 200;
        const Derivatives foot = deBoor(spiral, t);
        const Vector3 outward = Vector3(foot.first).cross({0, 0, 1}).normalized();
        // One turn takes about 12.6 control points, so neighbouring turns lie about 0.25 apart. An
        // offset of 0.04 therefore leaves the foot on its own turn, while the fixed guess 3.0
        // often starts on another one.
        for (double offset : {0.0, 0.04, -0.04})
            for (double guess : {noStartParameter, t, 3.0}) {
                CurvePoint found;
                ASSERT_EQ(curve.project(Point3(foot.point) + outward * offset, guess, found), Status::Ok);
                ASSERT_NEAR(found.t, t, 1e-6) << offset << ' ' << guess;
                ASSERT_TRUE(near(found.point, Point3(foot.point), 1e-6));
            }
    }
}

TEST_F(NurbsCurveTest, ProjectsToTheRightSideOfASeam) {
    const NurbsCurve circle = built(edgeOf(quarterCircles(2, 4), {{2, 0, 0}}));
    for (double t : {0.003, 0.997})
        for (double guess : {noStartParameter, 0.0, 1.0}) {
            CurvePoint found;
            // Scaling about the centre moves the target 0.2 outwards without changing its foot.
            // Guesses 0 and 1 are the same point, yet the answer must be 0.003 or 0.997 even when
            // the guess lies on the other side of the seam.
            ASSERT_EQ(circle.project(pointAt(circle, t).scaled(1.1), guess, found), Status::Ok);
            EXPECT_NEAR(found.t, t, 1e-6);
        }
}

TEST_F(NurbsCurveTest, ApproximatesAPeriodicCurveThatIsNotClamped) {
    FakeNurbsCurveData loop = bspline(3, {}, {});
    // Points 8 to 10 repeat points 0 to 2, since eight steps of 45 degrees make a full turn. That
    // overlap closes the cubic smoothly without repeated knots.
    for (int i = 0; i < 11; ++i)
        loop.points.push_back({std::cos(i * pi / 4), std::sin(i * pi / 4), 0});
    for (int i = 0; i < 15; ++i)
        loop.knots.push_back(i - 12);
    for (bool flagged : {true, false}) {
        loop.flags.periodic = flagged;
        const FakeEntity& edge = edgeOf(loop, {deBoor(loop, -9).point});
        const NurbsCurve curve = built(edge);
        EXPECT_TRUE(curve.isClosed());
        EXPECT_NEAR(curve.length() / edge.curveGeom()->length(-9, -1), 1.0, 0.01);
        // At ten evenly spread parameters, both ends included, the curve must meet the host to
        // 1e-10, although its length may be off by one percent.
        for (int i = 0; i <= 9; ++i)
            EXPECT_TRUE(near(pointAt(curve, -9 + i * 8.0 / 9), Point3(deBoor(loop, -9 + i * 8.0 / 9).point), 1e-10));
    }
}

TEST_F(NurbsCurveTest, RefinesAnApproximationUntilItFollowsTheHost) {
    // The wave oscillates ever faster as t grows, so a spacing that suits its beginning is too
    // coarse for its end. The vertices are given in reverse, hence 5 - t below.
    const FakeCurve wave([](double t) { return Xyz{t, std::sin(t * t), 0}; }, 0, 5);
    const NurbsCurve curve = built(edgeOf(wave, {wave.point(5), wave.point(0)}));
    for (double t = 0; t < 5; t += 0.01)
        EXPECT_TRUE(near(pointAt(curve, 5 - t), Point3(wave.point(t)), 0.02 * wave.length(0, 5))) << t;

    // The point rests at (1, 0, 0) for the whole first half of the range, and init must refuse
    // such a curve even though both vertices match its ends.
    const FakeCurve standsStill([](double t) { return Xyz{std::max(t, 1.0), 0, 0}; }, 0, 2);
    EXPECT_EQ(NurbsCurve().init(edgeOf(standsStill, {{1, 0, 0}, {2, 0, 0}})), Status::Failed);
}

} // namespace
} // namespace tessara::testing
