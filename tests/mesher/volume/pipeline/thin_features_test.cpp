// Features far thinner than the boundary's defeaturing tolerance, at every accuracy of the slider.

#include "mesher/attributes/parameters.h"
#include "mesher/entities/jacobian_bounds.h"
#include "mesher/volume/pipeline/mesh_volume.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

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

/// A 45 degree sector of a sheet 0.18 thick about z, with a flange as thick reaching in at its foot, from whose inner
/// face a tongue as thick springs inward at `degrees` to it, along a hinge that ends on the sector's two flat ends.
Solid tongueSheet(double degrees) {
    constexpr double kOuter = 28.28, kThickness = 0.18, kTop = 15.36, kHinge = 13.64, kEnd = 7.41, kFlange = 18.5;
    const double slope = std::tan(degrees * std::numbers::pi / 180);
    const double inner = kOuter - kThickness;
    const double tongueEnd = inner - (kHinge - kEnd) * slope;
    const double across = kThickness / std::cos(degrees * std::numbers::pi / 180);
    return revolved({{kOuter, kTop},
                     {kOuter, 0},
                     {kFlange, 0},
                     {kFlange, kThickness},
                     {inner, kThickness},
                     {inner, kHinge},
                     {tongueEnd, kEnd},
                     {tongueEnd - across, kEnd},
                     {tongueEnd - across + (kTop - kEnd) * slope, kTop}},
                    0, 45);
}

/// A plate 20 x 4 x 1.935 cut through by a V-notch of `degrees` from its end, one wall at y = 0.55, the root at x = 7.
/// The boss on its far side is wider than the plate is thick.
Solid notchedPlate(double degrees, bool withBoss) {
    constexpr double kThickness = 1.935, kRoot = 7, kWall = 0.55;
    Solid plate = box(20, 4, kThickness);
    if (withBoss)
        plate = plate.fused(cylinder(1.3685, 1.06).turned({1, 0, 0}, -90).moved({8.23, 4, kThickness / 2}));
    const double mouth = kWall + (kRoot + 1) * std::tan(degrees * std::numbers::pi / 180);
    return plate.cut(prism({{kRoot, kWall}, {-1, kWall}, {-1, mouth}}, kThickness + 2).moved({0, 0, -1}));
}

double modelArea(const host::SolidModel& model) {
    double area = 0;
    for (std::uint32_t face = 1; face <= model.count(kFaceDimension); ++face)
        area += model.area(makeTopoid(kFaceDimension, face));
    return area;
}

// Where two faces meet at a sharp angle across a void, the gap between them is narrower than the tolerance near their
// common edge, and only there. It stays open: closing it there alone would leave the face that the wedge runs out of
// lying over the wedge's root, which the walls still reach.
TEST(ThinFeatures, AVoidWedgeMeshesAtEveryAccuracy) {
    struct Wedge {
        std::string name;
        Solid solid;
        std::vector<double> accuracies;
    };
    const std::vector<double> everyAccuracy{-1.0, 0.2, 0.6, 1.0, 2.0};
    // At the coarsest sizes the sheet is thinner than the share of an element within which a node counts as near
    // the other wall; sliding the nodes of its edges away from it gains nothing and spoiled the faces there.
    const std::vector<Wedge> wedges{{"a tongue at 5 degrees", tongueSheet(5), everyAccuracy},
                                    {"a tongue at 3 degrees", tongueSheet(3), {-1.0}},
                                    {"a tongue at 10 degrees", tongueSheet(10), {-1.0}},
                                    {"a notch of 11.6 degrees", notchedPlate(11.6, false), everyAccuracy},
                                    {"a notch of 6 degrees beside a boss", notchedPlate(6, true), everyAccuracy}};
    for (const auto& [name, solid, accuracies] : wedges) {
        const auto model = solid.model();
        const double area = modelArea(*model);
        for (const double accuracy : accuracies) {
            SCOPED_TRACE(name + " at accuracy " + std::to_string(accuracy));
            const MeshRun run(model);
            setParametersFromSlider(accuracy);
            if (meshVolumeEntity(run.volume()) != Status::Ok) {
                ADD_FAILURE() << "refused";
                continue;
            }
            EXPECT_TRUE(auditVolumeMesh({.storedMeasures = false}));
            EXPECT_NEAR(curvedVolume() / model->volume(), 1.0, 2e-3);
            EXPECT_NEAR(surfaceArea() / area, 1.0, 1e-3);
            double worstRatio = 0;
            for (const MBE3* tet : MBE3::getRegistry())
                worstRatio = std::max(worstRatio, tetJacobianRatioBound(tet->getNodePositions(), 40.0));
            EXPECT_LE(worstRatio, 40.0);
        }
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
    for (const double accuracy : {-1.0, 0.2, 0.6, 1.0, 2.0}) {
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
