/*
 * Checks NurbsSurf on surfaces built from curves by extrusion, revolution or a tensor product,
 * with deBoor as the reference for the host's side. NetSurface plays the host's geometry, and
 * initFrom joins it with the raw NURBS data in a temporary face. The tests then look at the
 * normal's side, poles and seams, the scaling of the parameters, creases and finally projection.
 * Parameters of a NurbsSurf are not the host's knots in general, so places are compared by their
 * fraction of the range or by their points.
 */
#include "mesher/geometry/nurbs_surf.h"
#include "tests/mesher/geometry/oblique_frame.h"
#include "tests/support/de_boor.h"
#include "tests/support/fake_host.h"

#include <random>

namespace tessara::testing {
namespace {

using namespace mesher;
using oblique::near;
using oblique::pi;

/// The host's surface is the net itself, possibly with u running backwards, which reverses its normal.
class NetSurface final : public QelSurfaceGeom {
public:
    // Only normal() uses the sign. The points and the parameter box are the same for both values
    // of `reversed`.
    NetSurface(FakeNurbsSurfData data, bool reversed) : data_(std::move(data)), sign_(reversed ? -1 : 1) {}

    ParameterBox parameterBox() const override {
        return {data_.knotsU.front(), data_.knotsV.front(), data_.knotsU.back(), data_.knotsV.back()};
    }
    Xyz point(double u, double v) const override { return deBoor(data_, {u, v}).point; }
    Xyz normal(double u, double v) const override {
        // Differentiating along -u turns su round, and with it the cross product, which is how the
        // reversed host gets its opposite normal.
        const Vector3 su(deBoor(data_, {u, v}, {sign_, 0}).first), sv(deBoor(data_, {u, v}, {0, 1}).first);
        return su.cross(sv).copyOut();
    }
    /// Only the side matters to the callers, so the nearest point of a coarse scan will do.
    Projection project(const Xyz& target, Uv guess) const override {
        const ParameterBox box = parameterBox();
        Projection best{guess, point(guess.u, guess.v)};
        // Two neighbours are tried, half a percent of the u range to either side with v kept. The
        // guess itself wins unless one of them is strictly closer.
        for (double step : {-0.005, 0.005}) {
            const Uv uv{guess.u + step * (box.uMax - box.uMin), guess.v};
            if (Point3(target).distance(Point3(point(uv.u, uv.v))) < Point3(target).distance(Point3(best.point)))
                best = {uv, point(uv.u, uv.v)};
        }
        return best;
    }

private:
    FakeNurbsSurfData data_;
    double sign_;
};

Status initFrom(const FakeNurbsSurfData& data, NurbsSurf& surf, bool sameSense = true, bool hostReversed = false) {
    // The face lives only until this function returns, while callers go on using `surf`, so init
    // has to take over whatever the surface needs later.
    FakeEntity face(makeTopoid(kFaceDimension, 1), GeomType::NurbsSurface);
    return surf.init(face.setGeometry(NetSurface(data, hostReversed)).setData(data).setSameSense(sameSense));
}

NurbsSurf built(const FakeNurbsSurfData& data, bool sameSense = true, bool hostReversed = false) {
    NurbsSurf surf;
    EXPECT_EQ(initFrom(data, surf, sameSense, hostReversed), Status::Ok);
    return surf;
}

Vector3 normalAt(const Surface& surf, Uv uv) {
    Point3 point;
    Vector3 normal;
    EXPECT_EQ(surf.evaluateNormal(uv, point, normal), Status::Ok);
    return normal;
}

/// A cubic with `count` control points, evenly spread knots on [first, first + 1] and point i at shape(i / (count -
/// 1)).
template <class Shape>
FakeNurbsCurveData cubic(int count, double first, Shape shape) {
    FakeNurbsCurveData curve = bspline(3, {}, {});
    // The clamp yields four equal knots at each end. With 16 points and first = 100, indices 0 to
    // 3 give 100, index 4 gives 100 + 1/13 and indices 16 to 19 give 101.
    for (int i = 0; i < count + 4; ++i)
        curve.knots.push_back(first + std::clamp((i - 3.0) / (count - 3), 0.0, 1.0));
    for (int i = 0; i < count; ++i)
        curve.points.push_back(shape(i / (count - 1.0)));
    return curve;
}

/// A sheared, wavy sheet whose grid is large enough to be binned.
FakeNurbsSurfData wavySheet() {
    // Starting at 100 instead of 0 exposes code that takes the first knot for zero.
    const auto line = cubic(16, 100, [](double x) { return Xyz{x, 0, 0}; });
    return tensorProduct(line, line, [](const Xyz& a, const Xyz& b) {
        return oblique::at(4 * a[0] + b[0], 3 * b[0], 0.3 * std::sin(7 * a[0]) * std::cos(5 * b[0])).copyOut();
    });
}

FakeNurbsSurfData nurbsTorus() {
    FakeNurbsCurveData profile = quarterCircles(1, 4);
    // A rational curve moves with its control points, so the unit circle stays exact and ends up
    // centred 3 from the axis. Revolving it gives a torus of radii 3 and 1.
    for (Xyz& point : profile.points)
        point[0] += 3;
    return revolved(profile);
}

TEST(NurbsSurf, NormalPointsToTheSideOfTheFace) {
    // The second leg runs almost straight back from (4, 0, 0), so the normal changes abruptly at
    // the knot 0.5. The point tested at 0.3 lies on the first leg.
    const auto sharpFold = extruded(bspline(1, {0, 0, 0.5, 1, 1}, {{0, 0, 0}, {4, 0, 0}, {0, 1, 0}}), 2);
    for (const FakeNurbsSurfData& data : {nurbsSphere(2), wavySheet(), sharpFold})
        for (bool sameSense : {true, false})
            for (bool hostReversed : {false, true}) {
                const auto surf = built(data, sameSense, hostReversed).clone();
                const UvRange range = surf->parameterRange();
                const Vector3 own = normalAt(*surf, {range.u.min + 0.3 * range.u.span(), range.v.middle()});
                // Both normals belong to the same place as long as the host's knots span 1 in each
                // direction: 0.3 of the way in u and half way in v.
                const Xyz host = NetSurface(data, hostReversed).normal(data.knotsU[0] + 0.3, data.knotsV[0] + 0.5);
                // The expected sign depends on sameSense alone, because `host` already contains
                // the reversal. A normal taken from the net without asking the host would fail
                // whenever hostReversed is set.
                EXPECT_TRUE(near(own.normalized(), Vector3(host).normalized() * (sameSense ? 1 : -1), 1e-9));
            }
}

TEST(NurbsSurf, KnowsItsPolesAndSeams) {
    const NurbsSurf sphere = built(nurbsSphere(2));
    EXPECT_EQ(sphere.sideCode().digits, 1100);
    EXPECT_TRUE(sphere.isClosed() && sphere.closedCode().u && !sphere.closedCode().v && !sphere.isSimple());
    std::array<Point3, kMaxSingularPoints> poles;
    ASSERT_EQ(sphere.numSingularPoints(), 2);
    ASSERT_EQ(sphere.getSingularPoints(poles), Status::Ok);
    // The order matters: the pole at the start of v comes first.
    EXPECT_TRUE(near(poles[0], Point3(0, 0, -2)) && near(poles[1], Point3(0, 0, 2)));
    // A pole has no normal. The call still succeeds and hands back the zero vector, so callers
    // have to check for it before normalising.
    EXPECT_EQ(normalAt(sphere, {0.3, 0}), Vector3::zero());
    PointFrame frame;
    ASSERT_EQ(sphere.pointFrame({0.3, 7}, frame), Status::Ok);
    EXPECT_EQ(frame.normal, Vector3::zero());

    const NurbsSurf torus = built(nurbsTorus());
    EXPECT_TRUE(torus.closedCode().u && torus.closedCode().v && !torus.hasSingularPoints());
    EXPECT_FALSE(built(wavySheet()).isClosed());
}

TEST(NurbsSurf, RefusesDataItCannotConvert) {
    FakeNurbsSurfData unclamped = wavySheet();
    // The first four knots are equal in a clamped cubic. Moving the fourth by 0.001 is enough to
    // break that.
    unclamped.knotsV[3] += 0.001;
    FakeNurbsSurfData tooFewWeights = nurbsSphere(1);
    tooFewWeights.weights.pop_back();
    for (const FakeNurbsSurfData& data : {unclamped, tooFewWeights, FakeNurbsSurfData()}) {
        NurbsSurf surf;
        EXPECT_EQ(initFrom(data, surf), Status::Failed);
    }
}

TEST(NurbsSurf, StretchesItsParametersToItsProportions) {
    const NurbsSurf strip = built(extruded(bspline(1, {0, 0, 1, 1}, {{0, 0, 0}, {2, 0, 0}}), 61));
    EXPECT_TRUE(strip.isSimple());
    // The longer direction is stretched by the ratio of the lengths and the shorter keeps its
    // range of 1. Here 61 / 2 = 30.5, so v = 10 lies at height 10 * 61 / 30.5 = 20.
    EXPECT_NEAR(strip.parameterRange().v.max, 30.5, 1e-9);
    EXPECT_NEAR(strip.gridSpacing().v, 30.5 / 29, 1e-9);
    EXPECT_TRUE(near(Point3(strip.evaluate(0.5, 10)), Point3(1, 0, 20), 1e-9));

    const NurbsSurf tube = built(extruded(quarterCircles(3, 4), 2));
    EXPECT_FALSE(tube.isSimple());
    double length = 0;
    // The limits are far outside the range and in descending order. They must be clamped and still
    // give the positive length of the whole circle, 6 * pi.
    ASSERT_EQ(tube.isoLength(SurfDirection::U, 1e9, -1e9, 0.5, length), Status::Ok);
    EXPECT_NEAR(length / (6 * pi), 1.0, 5e-3);
    // The circumference 6 * pi over the height 2 gives 3 * pi. It need only agree to half a
    // percent, unlike the straight strip.
    EXPECT_NEAR(tube.parameterRange().u.max / (3 * pi), 1.0, 5e-3);

    // Both principal curvatures are equal everywhere.
    EXPECT_FALSE(built(revolved(quarterCircles(2, 1, -pi / 4), 1)).hasSingularPoints());
}

TEST(NurbsSurf, FindsATightBendAsACrease) {
    // A parabola with its tip at t = 0.43.
    const auto bend = [](double height) {
        // These control points give x = 0.04 * t and y = height * (t - 0.43)^2. The middle
        // ordinate, for instance, is -0.43 * 0.57 = -0.2451. The radius of curvature at the tip is
        // 0.04^2 / (2 * height), so 0.0008 for height 1.
        return bspline(2, {0, 0, 0, 1, 1, 1},
                       {{0, 0.1849 * height, 0}, {0.02, -0.2451 * height, 0}, {0.04, 0.3249 * height, 0}});
    };
    const NurbsSurf acrossU = built(extruded(bend(1), 1));
    ASSERT_EQ(acrossU.getUCreaseList().size(), 1);
    // The bend is about 0.51 long and the extrusion 1, so u is not stretched and the crease is
    // expected at the host's own 0.43.
    EXPECT_NEAR(acrossU.getUCreaseList()[0], 0.43, 0.005);
    EXPECT_TRUE(acrossU.getVCreaseList().empty());
    EXPECT_NEAR(acrossU.gridSpacing().u, 1.0 / 19, 1e-12);

    // The first curve runs along u and the second along v, so the same bend now has to show up in
    // the other list.
    const NurbsSurf acrossV =
        built(tensorProduct(bspline(1, {0, 0, 1, 1}, {{0, 0, 0}, {0, 0, 1}}), bend(1), [](const Xyz& a, const Xyz& b) {
            return Xyz{b[0], b[1], a[2]};
        }));
    ASSERT_EQ(acrossV.getVCreaseList().size(), 1);
    EXPECT_NEAR(acrossV.getVCreaseList()[0], 0.43, 0.005);
    // A tenth of the height makes the tip's radius ten times larger, 0.008, which no longer counts
    // as a crease.
    EXPECT_TRUE(built(extruded(bend(0.1), 1)).getUCreaseList().empty());
}

TEST(NurbsSurf, FindsAFoldAtARepeatedKnotAsACrease) {
    // Two straight legs, the second turned by `degrees`, joined at the knot 0.4: a quadratic whose knot is doubled.
    const auto folded = [](double degrees) {
        const double turn = degrees * pi / 180;
        // Both legs have length 1, and the control point in the middle of each makes it run at
        // constant speed. The corner therefore comes from the doubled knot alone.
        const Xyz far{1 + std::cos(turn), std::sin(turn), 0};
        return bspline(2, {0, 0, 0, 0.4, 0.4, 1, 1, 1},
                       {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1 + std::cos(turn) / 2, std::sin(turn) / 2, 0}, far});
    };
    const NurbsSurf acrossU = built(extruded(folded(120), 1));
    const Interval u = acrossU.parameterRange().u;
    ASSERT_EQ(acrossU.getUCreaseList().size(), 1);
    // The profile is twice as long as the extrusion, so u is stretched and the knot 0.4 has to be
    // found as a fraction of the range.
    EXPECT_NEAR(acrossU.getUCreaseList()[0], u.min + 0.4 * u.span(), 1e-9 * u.span());
    EXPECT_TRUE(acrossU.getVCreaseList().empty());

    const NurbsSurf acrossV = built(
        tensorProduct(bspline(1, {0, 0, 1, 1}, {{0, 0, 0}, {0, 0, 1}}), folded(90), [](const Xyz& a, const Xyz& b) {
            return Xyz{b[0], b[1], a[2]};
        }));
    const Interval v = acrossV.parameterRange().v;
    ASSERT_EQ(acrossV.getVCreaseList().size(), 1);
    EXPECT_NEAR(acrossV.getVCreaseList()[0], v.min + 0.4 * v.span(), 1e-9 * v.span());
    // A turn of 30 degrees is no crease, whereas 90 and 120 degrees are.
    EXPECT_TRUE(built(extruded(folded(30), 1)).getUCreaseList().empty());
}

TEST(NurbsSurf, ProjectsAPointBackToWhereItCameFrom) {
    // The offsets are small against the radii of curvature, such as 0.1 on a tube of radius 1, so
    // that the foot stays the nearest point. Only the sphere has poles, where u is undetermined,
    // and its margin keeps the samples away from them.
    const struct {
        const char* name;
        FakeNurbsSurfData data;
        double offset;
        double poleMargin;
    } cases[] = {
        {"sphere", nurbsSphere(2, 100), 0.2, 0.05},
        {"tube",
         revolved(cubic(20, 100,
                        [](double x) {
                            return Xyz{2, 5 * x, 0};
                        }),
                  4, 100),
         0.2, 0},
        {"torus", nurbsTorus(), 0.1, 0},
        {"sheet", wavySheet(), 0.05, 0},
    };
    // A fixed seed repeats the same points in each run. The scaling is done by hand because the
    // standard fixes the engine's numbers but not those of its distributions.
    std::mt19937 engine(3);
    // One parameter in six lies on a side.
    const auto within = [&](Interval range) {
        // The quotient lies in [0, 1), so the factor reaches from -0.1 to just under 1.1 and the
        // clamp puts the excess exactly on a side.
        return range.clamp(range.min + (engine() / 0x1p32 * 1.2 - 0.1) * range.span());
    };
    for (const auto& [name, data, offset, poleMargin] : cases) {
        const NurbsSurf surf = built(data);
        const UvRange range = surf.parameterRange();
        for (int i = 0; i < 300; ++i) {
            // Every tenth target goes through with the full search first, the others without it.
            surf.setFullSearchFirst(i % 10 == 0);
            // Braces evaluate their items from left to right, so u is drawn before v with any
            // compiler. Parentheses would leave the order open.
            const Uv uv{within(range.u), within(range.v.widened(-poleMargin))};
            const Point3 foot(surf.evaluate(uv.u, uv.v));
            // i % 3 - 1 cycles through -1, 0 and 1: below the surface, on it and above it.
            const Point3 target = foot + normalAt(surf, uv).normalized() * (offset * (i % 3 - 1));
            for (Uv start : {uv, kNoStartUv, Uv{within(range.u), within(range.v)}}) {
                SurfacePoint found;
                ASSERT_EQ(surf.project(start, target, found), Status::Ok) << name << ' ' << i;
                ASSERT_TRUE(near(found.point, foot, surf.distTol())) << name << ' ' << i << ' ' << start.u;
                // The parameters must reproduce the returned point to 1e-11, much closer than a
                // search that reports a rounded or outdated pair would manage.
                ASSERT_TRUE(near(Point3(surf.evaluate(found.uv.u, found.uv.v)), found.point));
            }
        }
    }
}

TEST(NurbsSurf, ProjectsBesideAPole) {
    // Each of the three profiles ends on the axis at v = 1, so the v values below close in on the
    // pole. This one is an eighth of a sphere of radius 0.02.
    const FakeNurbsSurfData cornerBlend = revolved(quarterCircles(0.02, 1), 1);
    const FakeNurbsSurfData cone = revolved(bspline(1, {0, 0, 1, 1}, {{1, 0, 0}, {0, 2, 0}}));
    for (const FakeNurbsSurfData& data : {cornerBlend, cone, nurbsSphere(2)}) {
        const NurbsSurf surf = built(data);
        for (double u = 0.03; u < 1; u += 0.07)
            for (double v : {0.93, 0.96, 0.99, 0.998})
                for (double radii : {0.0, 2.0})
                    for (Uv start : {kNoStartUv, Uv{u, 1}, Uv{1 - u, 0.99}}) {
                        const Point3 foot(surf.evaluate(u, v));
                        // The offset shrinks with the distance from the axis, so the target closes
                        // in on the pole together with its foot.
                        const double offset = radii * std::hypot(foot.x, foot.y);
                        const Point3 target = foot + normalAt(surf, {u, v}).normalized() * offset;
                        SurfacePoint found;
                        ASSERT_EQ(surf.project(start, target, found), Status::Ok);
                        ASSERT_TRUE(near(found.point, foot, surf.distTol())) << u << ' ' << v << ' ' << offset;
                    }
    }
}

TEST(NurbsSurf, DoesNotStayOnTheFarWallOfAFlatTube) {
    FakeNurbsCurveData ellipse = quarterCircles(1, 4);
    for (Xyz& point : ellipse.points)
        point[1] *= 0.2;
    const NurbsSurf tube = built(extruded(ellipse, 1));
    const auto [u, v] = tube.parameterRange();
    const Point3 target(tube.evaluate(0.73 * u.max, 0.5 * v.max));
    SurfacePoint found;
    // The start mirrors the target across the long axis, since 0.27 = 1 - 0.73. The far wall is so
    // flat that the distance has a local minimum there, and a search that merely descends would
    // stop at it.
    ASSERT_EQ(tube.project({0.27 * u.max, 0.5 * v.max}, target, found), Status::Ok);
    EXPECT_TRUE(near(found.point, target, tube.distTol()));
}

TEST(NurbsSurf, ProjectsFromBeyondItsSidesAndFromFarAway) {
    const NurbsSurf tube = built(revolved(cubic(20, 0, [](double x) { return Xyz{2, 5 * x, 0}; })));
    // The tube has radius 2 and reaches from z = 0 to 5. (1.8, 2.4, 6) is 3 from the axis, so its
    // foot is scaled by 2 / 3 and held at z = 5. The second target lies straight below the rim.
    const std::pair<Point3, Point3> cases[] = {{{1.8, 2.4, 6}, {1.2, 1.6, 5}}, {{1.2, -1.6, -500}, {1.2, -1.6, 0}}};
    for (const auto& [target, foot] : cases) {
        SurfacePoint found;
        ASSERT_EQ(tube.project(kNoStartUv, target, found), Status::Ok);
        EXPECT_TRUE(near(found.point, foot, tube.distTol()));
    }
}

} // namespace
} // namespace tessara::testing
