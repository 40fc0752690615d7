// A blind hole whose wall touches a bore at one point, just below the hole's rim, at the coarse end of the slider.

#include "mesher/attributes/parameters.h"
#include "mesher/entities/mbe3.h"
#include "mesher/entities/shape_measures.h"
#include "mesher/volume/pipeline/mesh_volume.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using namespace mesher;

/// A block with a bore of radius 4.1 along x, a slot entering its side y = -15 whose floor lies `rim` above the bore's
/// axis, and in that floor a blind hole of radius 1.65 whose wall is tangent to the bore: the wall between them has no
/// thickness at one point, `rim` below the hole's rim. The floor between the hole and the bore narrows to nothing
/// above that point.
Solid tangentHole(double rim) {
    constexpr double bore = 4.1, hole = 1.65, depth = 2.8;
    constexpr double axis = -(bore + hole);
    return box(60, 30, 24)
        .moved({-30, -15, -12})
        .cut(cylinder(bore, 62).turned({0, 1, 0}, 90).moved({-31, 0, 0}))
        .cut(box(6, 16 + axis + hole + 0.5, 3).moved({7, -16, rim}))
        .cut(cylinder(hole, depth + rim + 0.5).moved({10, axis, -depth}));
}

/// The largest ratio of the Jacobian's determinant throughout a 10-node element, over all the elements.
double worstJacobianRatio() {
    double worst = 0.0;
    for (const MBE3* tet : MBE3::getRegistry())
        worst = std::max(worst, quadTetJacobian(tet->getNodePositions()).ratio);
    return worst;
}

// Where the narrow floor closes up to the hole's rim, the bore's boundary comes to run along the rim, and the two
// faces join along an edge that ends where they are back to back: a wall of no thickness that no splitting mends.
TEST(PointContact, AHoleTangentToABoreJustBelowItsRimMeshesAtCoarseAccuracies) {
    for (const double rim : {0.02, 0.075, 0.3}) {
        const auto model = tangentHole(rim).askew().model();
        for (const double accuracy : {-1.0, -0.5, 0.2, 0.6}) {
            SCOPED_TRACE(::testing::Message() << "rim " << rim << ", accuracy " << accuracy);
            const MeshRun run(model);
            setParametersFromSlider(accuracy);
            ASSERT_EQ(meshVolumeEntity(run.volume()), Status::Ok);
            EXPECT_TRUE(auditVolumeMesh({.storedMeasures = false}));
            EXPECT_NEAR(curvedVolume() / model->volume(), 1.0, 0.02);
            EXPECT_LE(worstJacobianRatio(), getMesherParameter(Parameter::MaxTetJacobianRatio));
        }
    }
}

} // namespace
} // namespace tessara::testing
