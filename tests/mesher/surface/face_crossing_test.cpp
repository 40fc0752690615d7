/*
 * Checks the search for a face crossed by a segment, in its tolerant and strict forms, and the
 * squared distance from points to a triangle. The crossing tests build triangles in the volume of
 * a mesh run and offer the search one face at a time. Random segments are held against an answer
 * worked out from signed volumes; fixed ones then cover touching ends, skips, segments in the
 * plane and a bent side.
 */
#include "mesher/surface/face_crossing.h"

#include "mesher/surface/triangle_distance.h"
#include "tests/support/meshes/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace tessara::mesher {
namespace {

using testing::MeshRun;

constexpr double kTolerance = 0.2;

MBE2& triangle(const MeshRun& run, const Point3& a, const Point3& b, const Point3& c) {
    return *MBE2::init(run.volume(), true, {&run.node(a), &run.node(b), &run.node(c)});
}

FaceCrossing tolerant(const Point3& a, const Point3& b, MBE2& face, const CrossingSkip& skip = {}) {
    FaceCrossing crossing;
    EXPECT_EQ(findCrossedFaceTolerant(skip, a, b, {&face}, kTolerance, crossing), Status::Ok);
    return crossing;
}

TEST(FaceCrossing, AgreesWithSignedVolumesOnRandomSegments) {
    const MeshRun run;
    std::mt19937 random(2);
    std::uniform_real_distribution<double> coordinate(-1, 1);
    const auto point = [&] { return Point3{coordinate(random), coordinate(random), coordinate(random)}; };
    int crossings = 0;
    for (int i = 0; i < 3000; ++i) {
        const Point3 p = point(), q = point(), r = point(), a = point(), b = point();
        const double atA = sixTetVolume(p, q, r, a), atB = sixTetVolume(p, q, r, b);
        const bool expected =
            atA * atB < 0 && onOneSide({sixTetVolume(a, b, p, q), sixTetVolume(a, b, q, r), sixTetVolume(a, b, r, p)});
        const FaceCrossing crossing = tolerant(a, b, triangle(run, p, q, r));
        ASSERT_EQ(crossing.crossed, expected) << i;
        // The parameter counts from b towards a: with atA = 3 and atB = -1 it is -1 / -4 = 0.25, a
        // quarter of the way from b. Without a crossing it has to be 0.
        ASSERT_NEAR(crossing.t, expected ? atB / (atB - atA) : 0.0, 1e-9);
        crossings += expected;
    }
    EXPECT_GT(crossings, 100);
}

TEST(FaceCrossing, EndsSkipsAndParallels) {
    const MeshRun run;
    MBE2& face = triangle(run, {0, 0, 0}, {4, 0, 0}, {0, 4, 0});
    const Point3 above(1, 1, 1), inside(1, 1, 0), below(1, 1, -1);

    EXPECT_EQ(tolerant(above, inside, face).face, &face);
    FaceCrossing strict;
    ASSERT_EQ(findCrossedFaceStrict(nullptr, above, inside, {&face}, kTolerance, strict), Status::Ok);
    EXPECT_FALSE(strict.crossed);

    // The segment runs through the interior of the face, so it is the skipped node or edge that
    // turns the answer to false.
    EXPECT_FALSE(tolerant(above, below, face, {.node2 = face.getMBE0(1)}).crossed);
    EXPECT_FALSE(tolerant(above, below, face, {.edge = face.getMBE1(2)}).crossed);

    // Both ends lie in the plane, and the segment enters the triangle at (3, 1, 0): that counts as
    // crossed, yet no face is named. The segment after it keeps x + y at 6 or more, outside the
    // side x + y = 4.
    const FaceCrossing inPlane = tolerant({6, 1, 0}, inside, face);
    EXPECT_TRUE(inPlane.crossed);
    EXPECT_EQ(inPlane.face, nullptr);
    EXPECT_FALSE(tolerant({4, 4, 0}, {3, 3, 0}, face).crossed);
}

TEST(FaceCrossing, ACurvedTriangleIsHitWhereItBulges) {
    const MeshRun run;
    MBE2& face = triangle(run, {0, 0, 0}, {4, 0, 0}, {0, 4, 0});
    const Point3 a(1.9, -0.3, 1), b(1.9, -0.3, -1);
    // The segment passes 0.3 outside the straight side, more than the tolerance of 0.2. With its
    // midpoint at y = -0.8 the side reaches beyond the segment.
    EXPECT_FALSE(tolerant(a, b, face).crossed);
    ASSERT_EQ(face.getMBE1(0)->setMidPointOnSurface({2, -0.8, 0}, MeshRun::kFace, {}), Status::Ok);
    EXPECT_TRUE(tolerant(a, b, face).crossed);
}

TEST(TriangleDistance, IsToTheNearestSideAlsoBeyondAnObtuseCorner) {
    const std::array<Point3, 3> corners{{{-10, -1, 0}, {0, 0, 0}, {10, -1, 0}}};
    const std::array<Point3, 4> points{{{0, -0.5, 3}, {0, -3, 1}, {2, 5, 0}, {-2, 5, 0}}};
    std::array<double, 4> distances{};
    ASSERT_EQ(pointsTriangleDistance2(points, corners, distances), Status::Ok);
    // From (2, 5) the foot on the side to (10, -1) lies at 15 / 101 of its length, so the side, at
    // 2704 / 101 = 26.8, is nearer than the corner at 29.
    const double besideCorner = 52.0 * 52.0 / 101.0;
    const std::array expected{9.0, 5.0, besideCorner, besideCorner};
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR(distances[i], expected[i], 1e-9) << i;
}

} // namespace
} // namespace tessara::mesher
