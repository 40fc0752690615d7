// Candidate points inside a closed boundary.

#include "mesher/attributes/parameters.h"
#include "mesher/entities/mbe2.h"
#include "mesher/volume/tetra/interior_points.h"
#include "tests/support/meshes/mesh_fixtures.h"

#include <gmock/gmock.h>

#include <map>

namespace tessara::testing {
namespace {

using namespace mesher;

/// The boundary triangles of the mesh in bins of about `binSize`.
struct BoundaryBins {
    explicit BoundaryBins(double binSize) {
        Box box;
        for (const MBE2* face : MBE2::getRegistry())
            box.unite(face->getBox());
        faces.setMaxBins(100000);
        EXPECT_EQ(faces.init(box, GenBinsXYZ::kThreeDimensions, binSize), Status::Ok);
        for (MBE2* face : MBE2::getRegistry())
            EXPECT_EQ(faces.addToBoxBins(face->getBox(), face), Status::Ok);
        points.setMaxBins(100000);
        EXPECT_EQ(points.init(box, GenBinsXYZ::kThreeDimensions, binSize), Status::Ok);
    }
    ~BoundaryBins() {
        PointerList<MBPoint> all;
        EXPECT_EQ(points.itemsInBox({-HUGE_VAL, -HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL}, all), Status::Ok);
        all.freeItems();
    }

    std::vector<const MBPoint*> all() const {
        PointerList<MBPoint> list;
        EXPECT_EQ(points.itemsInBox({-HUGE_VAL, -HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL}, list), Status::Ok);
        return {list.begin(), list.end()};
    }

    BinsXYZ<MBE2> faces;
    BinsXYZ<MBPoint> points;
};

TEST(InteriorPoints, ACubeGetsARegularLatticeOfMovablePointsInside) {
    const MeshRun run;
    run.buildSurface(blockOfTets(10, 10, 10));
    BoundaryBins bins(1.0);
    ASSERT_EQ(genInternalPoints(MeshRun::kVolume, bins.faces, 1.0, bins.points), Status::Ok);
    const auto points = bins.all();
    EXPECT_EQ(points.size(), 729u);
    for (const MBPoint* point : points) {
        EXPECT_TRUE(point->isMovable());
        EXPECT_EQ(point->getPrimeTopoid(), MeshRun::kVolume);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GT(point->position()[axis], 0.5);
            EXPECT_LT(point->position()[axis], 9.5);
        }
    }

    // Relaxing a regular lattice moves the points only at its border, and keeps them inside.
    ASSERT_EQ(relaxInternalPoints(bins.points, 1.0), Status::Ok);
    const auto relaxed = bins.all();
    EXPECT_EQ(relaxed.size(), 729u);
    for (const MBPoint* point : relaxed)
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GT(point->position()[axis], 0.9);
            EXPECT_LT(point->position()[axis], 9.1);
        }
}

TEST(InteriorPoints, ASlenderBarIsFilledAlongItsWholeLength) {
    const MeshRun run;
    run.buildSurface(blockOfTets(100, 1, 1));
    BoundaryBins bins(0.5);
    ASSERT_EQ(genInternalPoints(MeshRun::kVolume, bins.faces, 0.25, bins.points), Status::Ok);
    const auto points = bins.all();
    ASSERT_FALSE(points.empty());
    double lowest = HUGE_VAL, highest = -HUGE_VAL;
    for (const MBPoint* point : points) {
        lowest = std::min(lowest, point->position().x);
        highest = std::max(highest, point->position().x);
        EXPECT_GT(point->position().y, 0.0);
        EXPECT_LT(point->position().y, 1.0);
    }
    EXPECT_LT(lowest, 0.5);
    EXPECT_GT(highest, 99.5);
    // 399 layers of 3 by 3, also where a line passes exactly through a corner of a layer's section.
    std::map<long, int> layers;
    for (const MBPoint* point : points)
        ++layers[std::lround(point->position().x * 1000)];
    EXPECT_EQ(layers.size(), 399u);
    for (const auto& [x, count] : layers)
        EXPECT_EQ(count, 9) << "layer at x = " << x / 1000.0;
}

TEST(InteriorPoints, NormalPointsStopAtTheFaceAcrossAndKeepTheirDistance) {
    const MeshRun run;
    run.buildSurface(blockOfTets(6, 6, 3));
    setMesherParameter(Parameter::ElementSize, 10.0);
    BoundaryBins bins(1.0);
    PointerQueue<MBE2> front;
    for (MBE2* face : MBE2::getRegistry()) {
        face->updateQuality();
        front.pushBack(face);
    }
    int count = 0;
    ASSERT_EQ(genFaceNormalPoints(MeshRun::kVolume, false, false, count, front, bins.faces, bins.points), Status::Ok);
    EXPECT_EQ(count, front.size());
    const auto points = bins.all();
    ASSERT_FALSE(points.empty());
    // The rays of the top and bottom reach across, a step of twice the edge length, to the other; those of the
    // sides, which are farther apart than half the diagonal, reach nothing.
    for (const MBPoint* point : points) {
        EXPECT_TRUE(point->isMovable());
        EXPECT_THAT(point->position().z,
                    ::testing::AnyOf(::testing::DoubleNear(0.0, 1e-9), ::testing::DoubleNear(3.0, 1e-9)));
    }
    // A second pass finds every place taken.
    const std::size_t first = points.size();
    ASSERT_EQ(genFaceNormalPoints(MeshRun::kVolume, false, false, count, front, bins.faces, bins.points), Status::Ok);
    EXPECT_EQ(bins.all().size(), first);
}

} // namespace
} // namespace tessara::testing
