/*
 * Checks the analytic surface classes and the host-evaluated one against a fake face described by
 * a formula. One shared routine builds the face in four orientations, initialises the class under
 * test from it and projects points back from just off the face. Further tests set the classes up
 * directly and cover parameter units and limits, apexes, tubes that cross their axis and the start
 * handed to the host. Most shapes sit in the oblique frame, so that mixed-up coordinates do not
 * cancel out.
 */
#include "mesher/geometry/cone_surf.h"
#include "mesher/geometry/cyl_surf.h"
#include "mesher/geometry/plane_surf.h"
#include "mesher/geometry/qel_surf.h"
#include "mesher/geometry/sph_surf.h"
#include "mesher/geometry/torus_surf.h"
#include "tests/mesher/geometry/oblique_frame.h"
#include "tests/support/fake_host.h"
#include "tests/support/fake_host_data.h"

namespace tessara::mesher {
namespace {

using namespace testing::oblique;
using namespace testing;

using Shape = std::function<Point3(double u, double v)>;

SurfacePoint projection(const Surface& surface, const Point3& target, Uv start = kNoStartUv) {
    SurfacePoint nearest;
    EXPECT_EQ(surface.project(start, target, nearest), Status::Ok);
    return nearest;
}

/// Points off the face come back to where they left it, with the face's normal.
void expectMatchesFace(const Surface& surface, const QelEntity& face) {
    const QelSurfaceGeom& host = *face.surfaceGeom();
    const auto box = host.parameterBox();
    // u includes the start of its range, which is the seam of the round shapes. v stays off both
    // ends, where a sphere has its poles.
    for (const double a : {0.0, 0.13, 0.25, 0.5, 0.9}) {
        for (const double b : {0.1, 0.5, 0.85}) {
            const double u = std::lerp(box.uMin, box.uMax, a), v = std::lerp(box.vMin, box.vMax, b);
            const Point3 onFace(host.point(u, v));
            // The host's normal ignores the face's sense, so a face against its surface needs the
            // opposite one.
            const Vector3 faceNormal = Vector3(host.normal(u, v)) * (face.sameSense() ? 1.0 : -1.0);

            const SurfacePoint nearest = projection(surface, onFace + faceNormal * 0.01);
            EXPECT_TRUE(near(nearest.point, onFace, 1e-7));
            Point3 point;
            Vector3 normal;
            // The normal is read at the parameters that the projection returned, never at the
            // host's u and v, because a class may parametrise the same shape differently.
            ASSERT_EQ(surface.evaluateNormal(nearest.uv, point, normal), Status::Ok);
            EXPECT_TRUE(near(point, onFace, 1e-7));
            EXPECT_TRUE(near(normal.normalized(), faceNormal, 1e-6));
        }
    }
}

/// Tries a copy of the surface with both senses of the face and both directions of the host's normal.
template <class SurfaceClass, class Describe>
void expectMatchesInEveryOrientation(GeomType type, const Shape& shape, Interval v, Describe describe) {
    for (const double turn : {1.0, -1.0}) {
        for (const bool sameSense : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "turn " << turn << ", sameSense " << sameSense);
            FakeHost host;
            // A turn of -1 mirrors u and thereby flips the host's normal while the shape stays in
            // place. The lambda refers to `turn` and `shape`, which both outlive the host created
            // in this loop.
            const FakeSurface geometry([&](double a, double b) { return shape(turn * a, b).copyOut(); },
                                       {0, v.min, 2 * pi, v.max});
            const FakeEntity& face = host.face(type, geometry).setSameSense(sameSense).setData(describe(turn));
            SurfaceClass surface;
            ASSERT_EQ(surface.init(face), Status::Ok);
            // Running the checks on the clone also shows that copying keeps the orientation.
            expectMatchesFace(*surface.clone(), face);
        }
    }
}

// A major radius of 0 turns this into a sphere of the minor radius, with v as the latitude. The
// sphere test relies on that.
Point3 onTorus(double major, double minor, double u, double v) {
    return polar(major + minor * std::cos(v), u, minor * std::sin(v));
}

TEST(Surfaces, PlaneMatchesItsFace) {
    expectMatchesInEveryOrientation<PlaneSurf>(
        GeomType::Plane, [](double u, double v) { return at(u, v, 0); }, {-1, 2},
        [](double turn) { return FakePlaneData(origin.copyOut(), (ez * 3 * turn).copyOut()); });
}

TEST(Surfaces, CylinderMatchesItsFace) {
    expectMatchesInEveryOrientation<CylSurf>(
        GeomType::Cylinder, [](double u, double v) { return polar(2, u, v); }, {-3, 5},
        [](double turn) { return FakeCylinderData(origin.copyOut(), ez.copyOut(), 2 * turn); });
}

TEST(Surfaces, ConeMatchesItsFaceAtEveryOpening) {
    for (const double degrees : {1.0, 45.0, 59.0, 85.0}) {
        const double sine = std::sin(degrees * pi / 180), cosine = std::cos(degrees * pi / 180);
        // v is the distance from the apex along the slant, so the radius is v * sine and the
        // height v * cosine. The range begins at 0.5 and thus leaves out the apex.
        const Shape cone = [=](double u, double v) { return polar(v * sine, u, v * cosine); };
        // The same cone is described once by a circle 4 along the slant and once by the apex
        // itself, where the given radius is 0.
        for (const double fromApex : {4.0, 0.0}) {
            SCOPED_TRACE(::testing::Message() << degrees << " degrees, given at " << fromApex);
            expectMatchesInEveryOrientation<ConeSurf>(GeomType::Cone, cone, {0.5, 4}, [&](double) {
                return FakeConeData(at(0, 0, fromApex * cosine).copyOut(), ez.copyOut(), fromApex * sine, sine, cosine);
            });
        }
    }
}

TEST(Surfaces, SphereMatchesItsFace) {
    expectMatchesInEveryOrientation<SphSurf>(
        GeomType::Sphere, [](double u, double v) { return onTorus(0, 2, u, v); }, {-pi / 2, pi / 2},
        [](double) { return FakeSphereData(origin.copyOut(), 2); });
}

TEST(Surfaces, TorusMatchesItsFace) {
    // With radii 0.5 and 1 the tube meets the axis where cos(v) = -0.5, at v = 2.094. A reach of
    // 2.0 stops just short of that, while the ring torus uses the whole tube.
    for (const auto& [major, reach] : {std::pair{3.0, pi}, {0.5, 2.0}}) {
        expectMatchesInEveryOrientation<TorusSurf>(
            GeomType::Torus, [r = major](double u, double v) { return onTorus(r, 1, u, v); }, {-reach, reach},
            [r = major](double) { return FakeTorusData(origin.copyOut(), ez.copyOut(), r, 1); });
    }
}

TEST(Surfaces, HostEvaluatedSurfaceMatchesItsFace) {
    expectMatchesInEveryOrientation<QelSurf>(
        GeomType::OtherSurface, [](double u, double v) { return at(u, v, 0.1 * u * v); }, {0, 1},
        [](double) { return QelAnalyticData(); });
}

TEST(Surfaces, ParametersHaveTheUnitOfTheirClassAndAreChecked) {
    CylSurf cylinder;
    SphSurf sphere;
    TorusSurf torus;
    ASSERT_EQ(cylinder.setUp({}, 2, 5, {0, 0, 1}, true), Status::Ok);
    ASSERT_EQ(sphere.setUp({}, 2, true), Status::Ok);
    ASSERT_EQ(torus.setUp({}, {0, 0, 1}, 10, 2, true), Status::Ok);
    struct Case {
        const Surface& surface;
        Uv uv;
        Point3 point;
        Vector3 normal;
        double lastAcceptedU, refusedU;
    };
    // The cylinder's u is an arc length: pi on radius 2 is a quarter turn, and the limit is half
    // the circumference, 6.28319. The sphere takes radians and the torus degrees. The cylinder's v
    // is clamped instead of refused, so 7 becomes the height 5 and -1 becomes 0.
    for (const Case& c : {Case{cylinder, {pi, 7}, {0, 2, 5}, {0, 2, 0}, 6.2832, 6.2833},
                          Case{cylinder, {0, -1}, {2, 0, 0}, {2, 0, 0}, -6.2832, std::nan("")},
                          Case{sphere, {pi / 2, 0}, {0, 2, 0}, {0, 2, 0}, pi + 1e-6, pi + 1e-5},
                          Case{torus, {90, 90}, {0, 10, 2}, {0, 0, 1}, 360.0005, 360.001}}) {
        Point3 point;
        Vector3 normal;
        ASSERT_EQ(c.surface.evaluateNormal(c.uv, point, normal), Status::Ok);
        EXPECT_TRUE(near(point, c.point));
        // The normals are not normalised: on the cylinder and the sphere their length is the
        // radius.
        EXPECT_TRUE(near(normal, c.normal));
        EXPECT_EQ(c.surface.evaluate({c.lastAcceptedU, 0}, point), Status::Ok);
        EXPECT_EQ(c.surface.evaluateNormal({c.refusedU, 0}, point, normal), Status::Failed);
    }
    // From a point on the axis, or from the centre of the sphere, many points are equally near.
    // The result must still be definite, the one at u = 0.
    EXPECT_TRUE(near(projection(cylinder, {0, 0, 9}).point, Point3(2, 0, 5)));
    EXPECT_TRUE(near(projection(sphere, {}).point, Point3(2, 0, 0)));
}

TEST(ConeSurf, EverySetUpFindsTheApexWhereTheNormalIsTheAxis) {
    std::array<ConeSurf, 4> cones;
    // The first three cones have a radius of half the height above the apex, with the circles
    // given in either order or one shrunk to the apex itself.
    ASSERT_EQ(cones[0].setUpFromCircles(at(0, 0, 4), 2, at(0, 0, 2), 1, true), Status::Ok);
    ASSERT_EQ(cones[1].setUpFromCircles(at(0, 0, 2), 1, at(0, 0, 4), 2, true), Status::Ok);
    ASSERT_EQ(cones[2].setUpFromCircles(origin, 0, at(0, 0, 4), 2, true), Status::Ok);
    // Along -ez the radius falls by 20 per unit, so 2 is used up after 0.1, which again puts the
    // apex at the origin.
    ASSERT_EQ(cones[3].setUpFromSlope(at(0, 0, 0.1), 2, -ez, -20, 1), Status::Ok);
    for (const ConeSurf& cone : cones) {
        std::array<Point3, kMaxSingularPoints> singular;
        ASSERT_TRUE(cone.hasSingularPoints());
        ASSERT_EQ(cone.getSingularPoints(singular), Status::Ok);
        EXPECT_TRUE(near(singular[0], origin));

        SurfacePoint nearest;
        Vector3 normal;
        // The target lies behind the apex on the axis, so the apex is its nearest point. No single
        // slant gives a normal there, and the axis direction pointing away from the cone takes its
        // place.
        ASSERT_EQ(cone.projectWithNormal(kNoStartUv, at(0, 0, -1), nearest, normal), Status::Ok);
        EXPECT_TRUE(near(nearest.point, origin));
        EXPECT_TRUE(near(normal, -ez));
    }
}

TEST(ConeSurf, RefusesWhatHasNoApex) {
    FakeHost host;
    // A zero numerator leaves the radius constant, as on a cylinder, and a zero denominator makes
    // the cone flat. Two equal circles, further down, are the first case again.
    for (const auto& [numerator, denominator] : {std::pair{0.0, 1.0}, {1.0, 0.0}}) {
        EXPECT_EQ(ConeSurf().setUpFromSlope(origin, 1, ez, numerator, denominator), Status::Failed);
        const FakeConeData data(origin.copyOut(), ez.copyOut(), 1, numerator, denominator);
        EXPECT_EQ(ConeSurf().init(host.entity(kFaceDimension, GeomType::Cone).setData(data)), Status::Failed);
    }
    EXPECT_EQ(ConeSurf().setUpFromCircles(origin, 1, at(0, 0, 1), 1, true), Status::Failed);
}

TEST(TorusSurf, ATubeThroughTheAxisIsFoundUnlessTheStartHoldsTheNearSide) {
    TorusSurf torus;
    ASSERT_EQ(torus.setUp(origin, ez, 1, 3, true), Status::Ok);
    // 1 + 3 * cos(2.8) is about -1.83, so this point has crossed the axis and lies opposite the
    // tube's centre that it belongs to.
    const Point3 inner = onTorus(1, 3, 0.4, 2.8);
    const SurfacePoint across = projection(torus, inner);
    EXPECT_TRUE(near(across.point, inner, 1e-9));

    // The start turns u by half a circle, to the tube centre on the point's own side of the axis.
    // The projection must respect that choice although the surface there is about 1.7 away.
    const SurfacePoint held = projection(torus, inner, {across.uv.u - 180, 0});
    EXPECT_NEAR(held.uv.u, across.uv.u - 180, 1e-9);
    EXPECT_GT(held.point.distance(inner), 1.0);
}

TEST(QelSurf, HandsTheHostTheBestStartItHas) {
    const FakeSurface sheet([](double u, double v) { return Xyz{u, v, 0}; }, {0, 0, 2, 4});
    struct Case {
        int gridSize;
        Uv given, handed;
    };
    // A grid size of 1 supplies no start of its own: a given one passes if it lies in the box, and
    // 2.001 does not. With size 3 the nearest grid point to (1.2, 2.4) is (1, 2), which beats the
    // start (2, 4) but loses to (1.2, 2.5).
    for (const Case& c : {Case{1, {2, 4}, {2, 4}}, Case{1, {2.001, 1}, kNoStartUv}, Case{1, kNoStartUv, kNoStartUv},
                          Case{3, kNoStartUv, {1, 2}}, Case{3, {2, 4}, {1, 2}}, Case{3, {1.2, 2.5}, {1.2, 2.5}}}) {
        QelSurf surface;
        ASSERT_EQ(surface.setUp(sheet, true, c.gridSize), Status::Ok);
        projection(surface, {1.2, 2.4, 1}, c.given);
        // Exact equality is intended, as the chosen start has to reach the host unaltered.
        EXPECT_EQ(sheet.lastGuess.u, c.handed.u);
        EXPECT_EQ(sheet.lastGuess.v, c.handed.v);
    }
}

} // namespace
} // namespace tessara::mesher
