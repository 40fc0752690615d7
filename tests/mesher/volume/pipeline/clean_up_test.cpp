/*
 * Runs the clean-up of surface triangles on small hand-made surfaces and on modelled solids, and
 * checks its status, whether it reports a change and what mesh it leaves. Most tests build
 * triangles under a MeshRun and hand all registered ones to PafloDriver through cleanUpPass. The
 * test of two close shells goes through VolumeBoundary instead and uses chordCrossings as an
 * independent check. The entities sit in static registries, which is how the helpers find them
 * without being given a mesh.
 */
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/output.h"
#include "mesher/surface/boundary/boundary_stage.h"
#include "mesher/volume/cleanup/paflo_driver.h"
#include "mesher/volume/pipeline/volume_boundary.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/qel/live_qel.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using namespace mesher;

struct Pass {
    Status status;
    bool changed = false;
};

Pass cleanUpPass(int index = 0, double qualityLimit = 1.0) {
    Pass pass{};
    pass.status =
        PafloDriver().run(qualityLimit, PointerList<MBE2>::from(MBE2::getRegistry().toVector()), pass.changed, index);
    // Checked before any caller looks at the status, so a failing pass too must leave no face
    // linked.
    for (const MBE2* face : MBE2::getRegistry())
        EXPECT_EQ(face->linkCount(), 0);
    return pass;
}

/// By brute force: how often the chord of an edge passes through a triangle that it does not touch.
int chordCrossings() {
    int count = 0;
    for (const MBE1* edge : MBE1::getRegistry())
        for (const MBE2* face : MBE2::getRegistry()) {
            // A shared corner is contact, not a crossing, and would put a zero volume into the
            // sign tests below.
            if (face->hasMBE0(*edge->getMBE0(0)) || face->hasMBE0(*edge->getMBE0(1)))
                continue;
            const auto [p, q] = edge->getEndPositions();
            const auto [a, b, c] = face->getCornerPositions();
            // The ends must lie on opposite sides of the triangle's plane, and the line through
            // them must pass all three sides in the same sense. An end exactly in the plane gives
            // a product of zero and is not counted.
            const bool turn = sixTetVolume(p, q, a, b) > 0;
            count += sixTetVolume(a, b, c, p) * sixTetVolume(a, b, c, q) < 0 &&
                     turn == (sixTetVolume(p, q, b, c) > 0) && turn == (sixTetVolume(p, q, c, a) > 0);
        }
    return count;
}

TEST(CleanUp, LeavesASoundSurfaceAloneAndTheLinearModesOff) {
    const MeshRun run;
    run.buildSurface(blockOfTets(3, 2, 2));
    // Switched on beforehand, so that the check of entityModes shows the pass switching it off.
    MBE1::setLinearMode(true);
    const Pass pass = cleanUpPass();
    EXPECT_EQ(pass.status, Status::Ok);
    EXPECT_FALSE(pass.changed);
    EXPECT_FALSE(entityModes.linearEdges || entityModes.linearFaces);
    for (const MBE2* face : MBE2::getRegistry())
        EXPECT_TRUE(face->isProcessed() && face->getMBE1(0)->hasCheckedMark());
}

TEST(CleanUp, RefusesAnOddNumberOfTrianglesOnAnEdgeButNotFour) {
    LiveQel qel;
    const ScratchFolder folder;
    const MeshRun run;
    mesherLog().open(folder.path("log"));
    mesherLog().setEnabled(false);
    // Two cubes that touch along an edge.
    run.buildSurface(blockOfTets(2, 2, 1, [](int i, int j, int) { return i == j; }));
    EXPECT_EQ(cleanUpPass().status, Status::Ok);

    // Taking a triangle away leaves each of its edges with one fewer: one instead of two, or three
    // instead of four where the cubes touch.
    MBE2& doomed = *MBE2::findById(0);
    doomed.setOnModelFace(false);
    doomed.setDeletable(true);
    ASSERT_EQ(doomed.release(), Status::Ok);
    EXPECT_EQ(cleanUpPass().status, Status::Failed);
    EXPECT_EQ(qel.takeOutput(), "Surface not closed\n");
    EXPECT_EQ(folder.read("log"), " Surface not closed\n");
    mesherLog().close();
}

TEST(CleanUp, SeparatesTheChordsOfTwoCloseShells) {
    // The wall is 0.1 thick. A chord of length L on a radius of 5 sags by about L * L / 40, so one
    // longer than 2 already dips through the inner sphere.
    const auto model = sphere(5).cut(sphere(4.9).turned({1, 2, 3}, 40)).model();
    const MeshRun run(model);
    setParametersFromSlider(-1.0);
    const CellList faces = cellClosure(*model->getRegion(), kFaceDimension);
    Sizer sizer;
    ASSERT_EQ(meshVolumeEdges(faces, sizer), Status::Ok);
    VolumeBoundary boundary(*model->getRegion(), faces, sizer);
    ASSERT_EQ(boundary.meshFaces(), Status::Ok);
    // Without crossings to begin with, finding none after the clean-up would prove nothing.
    ASSERT_GT(chordCrossings(), 0);

    PointerList<MBE2> triangles;
    ASSERT_EQ(boundary.cleanUp(triangles), Status::Ok);
    EXPECT_EQ(chordCrossings(), 0);
    EXPECT_TRUE(auditSurfaceMesh({.storedMeasures = false}));
    EXPECT_EQ(triangles.size(), MBE2::getCount());
    for (const MBE2* triangle : triangles)
        ASSERT_TRUE(triangle->canGrowOnSide(1) && !triangle->canGrowOnSide(0));
}

TEST(CleanUp, GivesUpOnBodiesThatReallyPassThroughEachOther) {
    const MeshRun run;
    TetTable cube = blockOfTets(1, 1, 1);
    run.buildSurface(cube);
    for (Point3& point : cube.points)
        point += Vector3(0.31, 0.43, 0.57);
    // The table now holds the unit cube moved by less than 1 along every axis, so the second
    // surface cuts through the first.
    run.buildSurface(cube);
    EXPECT_EQ(cleanUpPass().status, Status::Failed);
    EXPECT_EQ(runState().failedEntity, MeshRun::kFace);
}

TEST(CleanUp, EvensOutJumpsInSizeInItsFirstPassOnly) {
    // The limits apply to the ratio of largest to smallest. In the first case 12.04 is below 12.1
    // and 6 / 0.5 = 12 does not exceed 12, so nothing splits. The second exceeds only the length
    // limit, the third only the area limit. The last exceeds both, but in pass 1.
    struct Case {
        double lengthLimit, areaLimit;
        int passIndex;
        bool splits;
    };
    // A unit cube beside a bar of 12: the edges at a node run from 1 to 12.04, the areas at an edge from 0.5 to 6.
    for (const Case c : {Case{12.1, 12, 0, false}, {12, 15, 0, true}, {20, 11.9, 0, true}, {5, 5, 1, false}}) {
        const MeshRun run(box(13, 1, 1).model());
        // Moving the nodes at x = 2 to 13 stretches the second cube into the bar, so that the
        // surface matches the model's box.
        TetTable table = blockOfTets(2, 1, 1);
        for (Point3& point : table.points)
            point.x = point.x == 2 ? 13 : point.x;
        run.buildSurface(table);
        mesherParameters().secondPassLimitA = c.lengthLimit;
        mesherParameters().secondPassLimitB = c.areaLimit;
        const double area = surfaceArea();

        const Pass pass = cleanUpPass(c.passIndex);
        ASSERT_EQ(pass.status, Status::Ok);
        EXPECT_EQ(pass.changed, c.splits) << c.lengthLimit << " " << c.areaLimit;
        EXPECT_TRUE(auditSurfaceMesh());
        EXPECT_NEAR(surfaceArea(), area, 1e-9);
    }
}

TEST(CleanUp, SplitsACurvedTriangleThatIsTooLargeOrHasNoRoom) {
    // Size decides the first two cases: 1.53 is 2.47 times 0.62 and is left alone, but 2.55 times
    // 0.6 and is split. Pass 2 leaves the same size alone, yet splits under a quality limit of 20
    // even though an element size of 2 exceeds the edges.
    struct Case {
        double elementSize, qualityLimit;
        int passIndex;
        bool splits;
    };
    // The edges of the eight triangles are 1.53 long, and each looks across the ball at the opposite one.
    for (const Case c : {Case{0.62, 1, 0, false}, {0.6, 1, 1, true}, {0.6, 1, 2, false}, {2, 20, 2, true}}) {
        const MeshRun run(sphere(1).model());
        run.buildSurface(octahedronOfTets(1));
        setMesherParameter(Parameter::ElementSize, c.elementSize);
        const Pass pass = cleanUpPass(c.passIndex, c.qualityLimit);
        ASSERT_EQ(pass.status, Status::Ok);
        EXPECT_EQ(pass.changed, c.splits) << c.elementSize << " " << c.qualityLimit << " " << c.passIndex;
        EXPECT_TRUE(auditSurfaceMesh());
    }
}

} // namespace
} // namespace tessara::testing
