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

/// A block with a sealed sheet of void inside it, touching no outer face.
Solid blockWithSealedSheet(double thickness) {
    return box(170, 40, 30).cut(box(160, thickness, 16.5).moved({5, 20, 6.75}));
}

// A cavity closes whole, and the mesh then fills it: no wall of it is left open to the fill, and at a fine accuracy,
// whose short segments along its rim are no steps, it closes as at a coarse one. One thicker than the tolerance keeps
// all its walls.
TEST(ThinFeatures, ASealedCavityClosesWholeOrStays) {
    constexpr double kOuterArea = 2 * (170 * 40 + 170 * 30 + 40 * 30);
    struct Case {
        double thickness;
        double accuracy;
        bool closes;
    };
    for (const auto& [thickness, accuracy, closes] :
         {Case{0.1, -1, true}, Case{0.1, 0.2, true}, Case{0.1, 0.6, true}, Case{0.1, 1, true}, Case{0.05, 1, true},
          Case{0.15, 0.6, true}, Case{0.2, -1, false}}) {
        SCOPED_TRACE(::testing::Message() << thickness << " mm at " << accuracy);
        const auto model = blockWithSealedSheet(thickness).model();
        const MeshRun run(model);
        setParametersFromSlider(accuracy);
        ASSERT_EQ(meshVolumeEntity(run.volume()), Status::Ok);
        EXPECT_TRUE(auditVolumeMesh({.storedMeasures = false}));
        const double sheetArea = 2 * (160 * 16.5 + (160 + 16.5) * thickness);
        // A kept sheet's rim may stand a little off its edges; a wall closed in part would be off by thousands.
        EXPECT_NEAR(surfaceArea() / (kOuterArea + (closes ? 0 : sheetArea)), 1.0, 1e-4);
        EXPECT_NEAR(curvedVolume() / (170 * 40 * 30 - (closes ? 0 : 160 * 16.5 * thickness)), 1.0, 1e-4);
    }
}

} // namespace
} // namespace tessara::testing
