/*
 * Checks that frames built in several ways come out orthonormal and right-handed, that degenerate
 * input is refused, and that points convert between local and global coordinates. Expected points
 * are written in the axes of a shared oblique frame and turned into global ones by at().
 */
#include "mesher/geometry/coord_system.h"

#include "tests/mesher/geometry/oblique_frame.h"

namespace tessara::mesher {
namespace {

using namespace testing::oblique;

TEST(CoordSystem, BuildersGiveTheSameRightHandedFrame) {
    std::array<CoordSystem, 3> frames;
    // The third point has -1 along ex, which must be removed to leave ey. In the next build the ex
    // part of the vector must likewise not tilt z.
    ASSERT_EQ(frames[0].fromThreePoints(origin, at(2, 0, 0), at(-1, 3, 0)), Status::Ok);
    ASSERT_EQ(frames[1].fromPointAndVector(origin, at(2, 0, 0), ez * 2 + ex), Status::Ok);
    ASSERT_EQ(frames[2].setFrameNormalized(origin, ex * 2, ey * 3, ez * 4), Status::Ok);
    for (const CoordSystem& frame : frames)
        EXPECT_TRUE(near(frame.toLocal(at(1, 2, 3)), Point3(1, 2, 3)));
}

TEST(CoordSystem, FromAxisCompletesAnyDirection) {
    for (const Vector3& direction : {ex, Vector3(1, 0, 0), Vector3(-1, 1e-17, 0), Vector3(0, 0, -1)}) {
        for (const int index : {kAxisX, kAxisY, kAxisZ}) {
            CoordSystem frame;
            ASSERT_EQ(frame.fromAxis(origin, index, direction * 5), Status::Ok);
            std::array<Vector3, 3> axes;
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(frame.getAxis(i, axes[i]), Status::Ok);
            EXPECT_TRUE(near(axes[index], direction));
            // All three cyclic products hold together only for orthogonal unit axes in
            // right-handed order, so this also shows that the factor 5 is gone.
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(near(axes[i].cross(axes[(i + 1) % 3]), axes[(i + 2) % 3]));
        }
    }
}

TEST(CoordSystem, DegenerateInputIsRefused) {
    CoordSystem frame;
    EXPECT_EQ(frame.fromAxisPoint(origin, kAxisZ, origin), Status::Failed);
    EXPECT_EQ(frame.fromAxis(origin, 3, ez), Status::Failed);
    EXPECT_EQ(frame.fromThreePoints({}, {1, 0, 0}, {2, 0, 0}), Status::Failed);
    EXPECT_EQ(frame.fromPointAndVector({}, {1, 0, 0}, {2, 0, 0}), Status::Failed);
    EXPECT_EQ(frame.setFrameNormalized(origin, ex, {}, ez), Status::Failed);
}

TEST(CoordSystem, CurvilinearCoordinatesConvertBothWays) {
    struct Case {
        CoordKind kind;
        bool positiveAngles;
        Point3 local, global;
    };
    const double root3 = std::sqrt(3.0);
    // Angles are in degrees. Cylindrical stretches y by the first scale: 2 sin(-30) * 4 = -4.
    // Spherical also stretches z by the second: 2 sin(-30) * 3 = -3. Toroidal takes the first as
    // its ring radius: 4 + 2 cos(120) = 3. An angle a hair above -180 must come back as 180. With
    // positive angles, a point on the x axis reads 360 in the cylindrical case but 0 in the
    // toroidal one.
    for (const Case& c : {Case{CoordKind::Cylindrical, false, {2, -30, 5}, at(root3, -4, 5)},
                          Case{CoordKind::Cylindrical, false, {2, 180, 0}, at(-2, -1e-12, 0)},
                          Case{CoordKind::Cylindrical, true, {2, 360, 1}, at(2, 0, 1)},
                          Case{CoordKind::Spherical, false, {2, 90, -30}, at(0, 4 * root3, -3)},
                          Case{CoordKind::Spherical, true, {2, 270, 330}, at(0, -4 * root3, -3)},
                          Case{CoordKind::Toroidal, false, {2, -90, 120}, at(0, -3, root3)},
                          Case{CoordKind::Toroidal, true, {1, 0, 270}, at(4, 0, -1)}}) {
        CoordSystem frame;
        frame.setFrame(origin, ex, ey, ez);
        frame.setKind(c.kind);
        frame.setScales(4, 3);
        frame.setPositiveAngles(c.positiveAngles, c.positiveAngles);
        EXPECT_TRUE(near(frame.toGlobal(c.local), c.global));
        EXPECT_TRUE(near(frame.toLocal(c.global), c.local));
    }
}

} // namespace
} // namespace tessara::mesher
