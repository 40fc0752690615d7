// Features far thinner than the boundary's defeaturing tolerance, at every accuracy of the slider.

#include "mesher/attributes/parameters.h"
#include "mesher/volume/pipeline/mesh_volume.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using namespace mesher;

/// A block with a void slot 0.006 high cut into one wall. Its round side touches that wall tangentially.
Solid notchedBlock() {
    const Solid crescent =
        box(2.5, 1.65, 0.006).moved({37.5, 20.85, 10}).cut(cylinder(2.5, 1).moved({37.5, 22.5, 9.5}));
    return box(40, 40, 20).cut(crescent);
}

// The slot closes as one feature, floor onto ceiling, rather than its cusp closing onto the wall: that would pull the
// slot's thin strip off its cylinder, and the cusp itself admits no triangle of the least quality.
TEST(ThinFeatures, ASlotThinnerThanTheToleranceClosesAtEveryAccuracy) {
    const auto model = notchedBlock().model();
    for (const double accuracy : {-1.0, -0.5, 0.0, 0.25, 0.5, 1.0, 1.5, 2.0}) {
        SCOPED_TRACE(accuracy);
        const MeshRun run(model);
        setParametersFromSlider(accuracy);
        ASSERT_EQ(meshVolumeEntity(run.volume()), Status::Ok);
        // A run may end with some stored qualities out of date; the mesh itself is what is judged here.
        EXPECT_TRUE(auditVolumeMesh({.storedMeasures = false}));
        EXPECT_NEAR(curvedVolume() / model->volume(), 1.0, 1e-3);
        EXPECT_NEAR(surfaceArea(), 6400.0, 1e-3) << "the wall closes over the slot";
    }
}

/// A socket whose rim fillet, 0.05 mm in radius, two planes split into four strips 22 mm long: two 0.08 mm wide along
/// the top face and two 0.025 mm wide along the sphere, every one narrower than the defeaturing tolerance.
Solid socketWithSplitRim() {
    constexpr double kHalfThickness = 3.81;
    constexpr double kFilletRadius = 0.0508;
    const Solid socket = roundedSocket(40, kHalfThickness, 7.95, kFilletRadius);
    const auto splitBy = [](const Solid& solid, const Solid& halfSpace) {
        return solid.common(halfSpace).fused(solid.cut(halfSpace));
    };
    const Solid ySplit = splitBy(socket, box(160, 80, 160).moved({-80, 0, -80}));
    return splitBy(ySplit, box(160, 160, 80).moved({-80, -80, kHalfThickness - kFilletRadius}));
}

// Each strip closes whole or stays whole, however short the segments along it: a strip closed in parts leaves the
// faces beside it a boundary that cannot be oriented, or slivers to triangulate. Where both strips close, the top
// face's rim passes from one edge to the next twice, and keeps its side.
TEST(ThinFeatures, StripsOfASplitRimFilletCloseOrStayWhole) {
    const auto model = socketWithSplitRim().model();
    for (const double accuracy : {-1.0, 0.2, 0.6}) {
        SCOPED_TRACE(accuracy);
        const MeshRun run(model);
        setParametersFromSlider(accuracy);
        ASSERT_EQ(meshVolumeEntity(run.volume()), Status::Ok);
        EXPECT_TRUE(auditVolumeMesh({.storedMeasures = false}));
        EXPECT_NEAR(curvedVolume() / model->volume(), 1.0, 1e-2);
    }
}

} // namespace
} // namespace tessara::testing
