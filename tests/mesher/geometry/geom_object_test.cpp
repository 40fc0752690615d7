/*
 * Checks the persistent side of curves and surfaces: archiving, refusal of bad definitions,
 * evaluation through the host's interface, and dumping. A round trip saves one object, loads it
 * into a second and asks both the same geometric questions, so state that was not archived shows
 * up as a different answer.
 */
#include "framework/base/memory_archive.h"
#include "mesher/geometry/arc_curve.h"
#include "mesher/geometry/circle_curve.h"
#include "mesher/geometry/cone_surf.h"
#include "mesher/geometry/cyl_surf.h"
#include "mesher/geometry/line_curve.h"
#include "mesher/geometry/plane_surf.h"
#include "mesher/geometry/sph_surf.h"
#include "mesher/geometry/torus_surf.h"
#include "tests/mesher/geometry/oblique_frame.h"

#include <string>

namespace tessara::mesher {
namespace {

using namespace testing::oblique;

const Xyz kTarget = at(0.7, 1.9, 0.4).copyOut();

/// Copies `from` into `to` as a database would.
void transfer(const TSPersistentObject& from, TSPersistentObject& to) {
    TSMemoryArchive archive;
    // The target first meets an empty archive, so the real load must also work on an object that
    // has just failed to load.
    EXPECT_FALSE(to.load(archive, 0)) << "an archive that ends early is a failure";
    archive.reset();
    EXPECT_TRUE(from.save(archive));
    EXPECT_TRUE(to.load(archive, 0));
    // Data left over would mean that load reads less than save wrote.
    EXPECT_TRUE(archive.atEnd());
}

void expectRestored(const PersistentCurve& saved, PersistentCurve&& restored) {
    transfer(saved, restored);
    double t = 0.0;
    const Xyz nearest = saved.project(kTarget, noStartParameter, t);
    // Evaluates the copy at the parameter found on the original, so the start and direction of the
    // parameter must come back as well as the shape.
    EXPECT_TRUE(near(Point3(restored.evaluate(t)), Point3(nearest), 1e-7));
    EXPECT_EQ(restored.boxAsDoubles(), saved.boxAsDoubles());
    EXPECT_EQ(restored.length(), saved.length());
    EXPECT_EQ(restored.isClosed(), saved.isClosed());
}

void expectRestored(const PersistentSurface& saved, PersistentSurface&& restored) {
    transfer(saved, restored);
    Uv before, after;
    EXPECT_TRUE(
        near(Point3(restored.project(kTarget, kNoStartUv, after)), Point3(saved.project(kTarget, kNoStartUv, before))));
    const Vector3 normal(saved.normal(before.u, before.v));
    // Rules out two zero normals, which would compare as equal.
    EXPECT_GT(normal.length(), 0.9);
    EXPECT_TRUE(near(Vector3(restored.normal(after.u, after.v)), normal));
    EXPECT_EQ(restored.range(), saved.range());
}

TEST(GeomObject, CurvesComeBackFromAnArchive) {
    LineCurve line;
    ASSERT_TRUE(line.defineFromEndPoints(origin, at(1, 2, 3)));
    expectRestored(line, LineCurve());
    ArcCurve arc;
    ASSERT_TRUE(arc.define(origin, 2, polar(2, 0.3), polar(2, 4), ez));
    expectRestored(arc, ArcCurve());
    CircleCurve circle;
    ASSERT_TRUE(circle.define(origin, polar(2, 0.3), 2, ez));
    expectRestored(circle, CircleCurve());
}

TEST(GeomObject, SurfacesComeBackFromAnArchiveWithTheirSense) {
    PlaneSurf plane;
    ASSERT_TRUE(plane.define(origin, ez));
    plane.flipSense();
    expectRestored(plane, PlaneSurf());
    // This target is already flipped, so a load that toggled the sense instead of setting it would
    // turn the normal back.
    expectRestored(plane, PlaneSurf(plane));
    CylSurf cylinder;
    ASSERT_TRUE(cylinder.define(origin, 2, 0.3, ez, false));
    expectRestored(cylinder, CylSurf());
    ConeSurf cone;
    ASSERT_TRUE(cone.defineFromCircles(origin, 2, at(0, 0, 3), 1, false));
    expectRestored(cone, ConeSurf());
    SphSurf sphere;
    ASSERT_TRUE(sphere.define(origin, 2, false));
    expectRestored(sphere, SphSurf());
    TorusSurf torus;
    ASSERT_TRUE(torus.define(origin, ez, 3, 1, false));
    expectRestored(torus, TorusSurf());
}

TEST(GeomObject, AFailedSetUpSaysSoAndChangesNothing) {
    PlaneSurf plane;
    ASSERT_TRUE(plane.defineFromPoints(origin, at(0, 0, 2)));
    // Two equal points give no normal. The plane set up before must survive the refusal, as the
    // next two checks show.
    EXPECT_FALSE(plane.defineFromPoints({}, {}));
    EXPECT_TRUE(near(plane.origin(), origin));
    EXPECT_TRUE(near(plane.normal(), ez));
    EXPECT_FALSE(CylSurf().defineUnbounded(origin, 0, ez, true));
    EXPECT_FALSE(CircleCurve().define(origin, at(1, 0, 0), 0, ez));
}

TEST(GeomObject, SurfaceEvaluationFollowsTheHostsConventions) {
    SphSurf sphere;
    ASSERT_TRUE(sphere.define(origin, 2, true));
    const SurfaceGeomEval& eval = sphere;
    // The order is lowest u, lowest v, highest u, highest v. The u of 4 below lies beyond pi and
    // is neither wrapped nor clamped: the answer is a zero point.
    EXPECT_EQ(eval.range(), (std::array{-pi, -pi / 2, pi, pi / 2}));
    EXPECT_EQ(eval.evaluate(4, 0), Xyz{});
}

TEST(GeomObject, DumpListsTheClassInPlaceOfItsNumber) {
    // Static because a member function of a local class cannot use the automatic variables around
    // it, and cleared because it would keep its text if the test ran again in the same process.
    static std::string printed;
    printed.clear();
    struct Printer {
        static int print(const char* text, ...) { return static_cast<int>((printed += text).size()); }
    };
    ArcCurve().dump(Printer::print);
    TorusSurf().dump(Printer::print);
    EXPECT_EQ(printed, "Curve::list\nArcCurve::list\nTorusSurf::list\n");
}

} // namespace
} // namespace tessara::mesher
