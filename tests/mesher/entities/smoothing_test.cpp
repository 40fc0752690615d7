/*
 * Moves single nodes of small tetrahedral and surface meshes out of place and checks where
 * smoothing brings them back to. The helpers do the repeated work: displace puts a node somewhere,
 * smooth takes one step and reports whether the node moved, and smoothToRest repeats that step
 * until nothing moves. The fixtures build the mesh once per test, and the tests also set mode
 * flags, parameters and point marks directly to steer the smoother. The pass test runs
 * smoothVolumeNodes over queues of nodes and tetrahedra and reads the rows it logs.
 */
#include "mesher/attributes/options.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/volume_smoothing.h"
#include "mesher/foundation/output.h"
#include "mesher/foundation/scoped_value.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using namespace mesher;

// A bad status is recorded as a test failure but does not stop the caller, which still gets the
// flag. The threshold is a squared distance, so the default of 1e-12 ignores moves shorter than
// 1e-6.
bool smooth(MBE0& node, double minSquaredMove = 1e-12) {
    bool moved = false;
    EXPECT_EQ(node.smooth(moved, minSquaredMove), Status::Ok);
    return moved;
}

// Ends at the first step that reports no move. The cap of 200 steps keeps a node that swings to
// and fro from hanging the test.
void smoothToRest(MBE0& node) {
    for (int step = 0; step < 200 && smooth(node); ++step) {
    }
}

// The target starts as a copy of the node's own point, so its surface parameters describe the old
// place and are dropped once the position is forced. The assertion leaves only this helper; the
// calling test goes on.
void displace(MBE0& node, const Point3& position) {
    MBPoint target(node.getPoint());
    target.forcePosition(position);
    target.invalidateParameters();
    ASSERT_EQ(node.moveTo(target, 0.0), Status::Ok);
}

// Takes a snapshot: entities created after the call are not in the queue.
template <class Entity>
PointerQueue<Entity> queueOfAll() {
    PointerQueue<Entity> queue;
    for (Entity* entity : Entity::getRegistry())
        queue.pushBack(entity);
    return queue;
}

class VolumeSmoothing : public ::testing::Test {
protected:
    // The order of these members matters, because n is built from run and centre is bound to the
    // first node of n.
    MeshRun run;
    std::vector<MBE0*> n = run.build(octahedronOfTets(1));
    MBE0& centre = *n[0];
};

TEST_F(VolumeSmoothing, CentresANodeInSmallSteps) {
    const Point3 start{0.3, 0.1, -0.1};
    displace(centre, start);
    double meanLength = 0.0;
    // The centre has one edge to each of the six outer nodes, hence the division by 6.
    for (const MBE1* edge : centre.getMBE1List())
        meanLength += edge->getLength() / 6.0;

    // A step is 0.05 of the mean edge length. That mean is about 1.04 here, so the squared step is
    // about 0.0027, which is below 0.01, and the node stays.
    EXPECT_FALSE(smooth(centre, 0.01));
    // With the counter at 49 the same step is refused that is accepted at 0 below. The counter is
    // shared state, so it has to be put back before the next step.
    entityModes.improvementPassCounter = 49;
    EXPECT_FALSE(smooth(centre)) << "one step does not nearly double the quality";
    entityModes.improvementPassCounter = 0;
    ASSERT_TRUE(smooth(centre));
    EXPECT_NEAR(centre.getPosition().distance(start), 0.05 * meanLength, 1e-12);

    smoothToRest(centre);
    // The bound is a little more than one step, which is about 0.05 when the edges have length 1,
    // so the node need not land exactly on the centre.
    EXPECT_LT(centre.getPosition().distance({}), 0.06);
    EXPECT_TRUE(auditVolumeMesh());
}

TEST_F(VolumeSmoothing, PullsANodeBackOutOfInvertedTetrahedra) {
    // The faces on this side lie in the planes x + y + z = 1 and x + y - z = 1. With x + y = 1.02
    // the node is just beyond both, which turns two tetrahedra inside out.
    displace(centre, {0.58, 0.44, 0.0});
    ASSERT_EQ(measureTets(queueOfAll<MBE3>()).zeros, 2);
    ASSERT_TRUE(smooth(centre));
    EXPECT_EQ(measureTets(queueOfAll<MBE3>()).zeros, 0);
    // Strict checking has to be on after the step, even though the step began from inverted
    // elements.
    EXPECT_TRUE(getStrictShapeCheck());
}

TEST(CurvedSmoothing, CarriesCurvedEdgesAlongOrStraightensThemInLinearMode) {
    MeshRun run(sphere(1).model());
    const auto n = run.build(octahedronOfTets(1));
    // Splitting creates edges, so the loop walks a copy of the registry and does not visit the new
    // halves.
    for (MBE1* edge : MBE1::getRegistry().toVector()) {
        SplitHalves halves;
        ASSERT_EQ(edge->isOnModelEdge() ? edge->split({}, {}, halves) : Status::Ok, Status::Ok);
    }
    MBE0& node = *n[1];
    displace(node, asPoint3(Vector3(1, 0.3, 0.2).normalized()));
    ASSERT_TRUE(smooth(node));
    EXPECT_TRUE(auditVolumeMesh());
    EXPECT_NEAR(node.getPosition().distance({}), 1.0, 1e-9);
    const MBE1& arc = *node.getMBE1List().back();
    // The middle of the curved edge must be the middle of its chord pushed out to the unit sphere.
    EXPECT_NEAR(arc.getMidPoint().distance(asPoint3(asVector3(arc.getChordMidPoint()).normalized())), 0.0, 1e-6);

    {
        // The flag holds only inside this block. The shape metrics are recomputed under it first,
        // so that the step starts from metrics of straight edges.
        const ScopedValue linear(entityModes.linearEdges, true);
        for (MBE3* tet : MBE3::getRegistry())
            ASSERT_EQ(tet->updateShapeMetric(), Status::Ok);
        ASSERT_TRUE(smooth(node));
    }
    EXPECT_EQ(arc.getMidPoint(), arc.getChordMidPoint());
    EXPECT_TRUE(auditVolumeMesh({.storedMeasures = false}));
}

TEST_F(VolumeSmoothing, PassesRunUntilTheGainIsSmallAndEachWritesARow) {
    displace(centre, {0.4, 0.1, -0.1});
    // With the six outer nodes held, the centre is the only node that can move.
    for (int i = 1; i <= 6; ++i)
        n[i]->getPoint().setMovable(false);
    const auto nodes = queueOfAll<MBE0>();
    const auto tets = queueOfAll<MBE3>();
    const TetStatistics before = measureTets(tets);
    // Each call logs to a new scratch folder and closes the log before reading it, so the text
    // returned holds the rows of that one run.
    const auto rowsOfARun = [&] {
        const ScratchFolder folder;
        mesherLog().open(folder.path("log"));
        EXPECT_EQ(smoothVolumeNodes(nodes, tets), Status::Ok);
        mesherLog().close();
        return folder.read("log");
    };

    mesherParameters().maxSmoothingPasses = 0;
    EXPECT_EQ(rowsOfARun(), "");

    mesherParameters().maxSmoothingPasses = 10;
    setMesherParameter(Parameter::SmoothingImprovementLimit, 0.5);
    // Ten passes are allowed, yet the pattern must match the whole log and has a single line end:
    // the gain of the first pass is already under the limit of 0.5.
    EXPECT_THAT(rowsOfARun(), ::testing::MatchesRegex("    ( [0-9]+\\.[0-9]{7} +){4}\n"));
    EXPECT_GT(measureTets(tets).minimum, before.minimum);
    EXPECT_TRUE(centre.isVisited());
    EXPECT_EQ(n[1]->getPosition(), Point3(1, 0, 0));

    // Nothing has changed around the node since its visit, so the next run moves nothing.
    const Point3 position = centre.getPosition();
    rowsOfARun();
    EXPECT_EQ(centre.getPosition(), position);

    // A progress callback that returns 0 cancels the run, which shows both as a failed status and
    // in the cancel flag.
    runState().progress = [](int, const char*) { return 0; };
    EXPECT_EQ(smoothVolumeNodes(nodes, tets), Status::Failed);
    EXPECT_TRUE(runState().cancelFlag);
}

class SurfaceSmoothing : public ::testing::Test {
protected:
    // SetUp runs after the members are initialised, so the mesh is already built when surface mode
    // is switched on.
    void SetUp() override { setMesherOption(Option::SurfaceMode, true); }

    MeshRun run{box(2, 2, 2).model()};
    std::vector<MBE0*> n = run.buildSurface(blockOfTets(2, 2, 2));
    MBE0 &onVertex = *n[0], &onEdge = *n[1], &onFace = *n[4];
};

TEST_F(SurfaceSmoothing, KeepsEachNodeOnItsOwnEntity) {
    displace(onFace, {1.5, 0.9, 0});
    smoothToRest(onFace);
    EXPECT_LT(onFace.getPosition().distance({1, 1, 0}), 0.1);
    EXPECT_NEAR(onFace.getPosition().z, 0.0, 1e-12);

    displace(onEdge, {0.4, 0, 0});
    // Even with a threshold of zero, where the smallest move would count, the node on the model
    // vertex must stay, although its neighbour has just been shifted.
    EXPECT_FALSE(smooth(onVertex, 0.0));
    // The crease mark alone stops the node on the edge. Once it is cleared, the same node slides
    // from x = 0.4 back towards 1.
    onEdge.getPoint().setNearCrease(true);
    EXPECT_FALSE(smooth(onEdge));
    onEdge.getPoint().setNearCrease(false);
    smoothToRest(onEdge);
    EXPECT_GT(onEdge.getPosition().x, 0.8);
    EXPECT_NEAR(std::hypot(onEdge.getPosition().y, onEdge.getPosition().z), 0.0, 1e-12);
    EXPECT_TRUE(auditSurfaceMesh());
}

TEST_F(SurfaceSmoothing, SlidesAlongACreaseAndStaysOnOneWithoutDirection) {
    displace(onFace, {1.4, 1.35, 0});
    MBPoint& point = onFace.getPoint();
    // The helper dropped the surface parameters, so the point is classified again before its UV is
    // read.
    ASSERT_EQ(point.classifyOn(point.getPrimeTopoid()), Status::Ok);
    point.setNearCrease(true);
    EXPECT_FALSE(smooth(onFace));

    // A crease along U keeps u fixed and lets the node travel in v. Without a direction, as just
    // above, it does not move at all.
    point.getPrimeGeomPoint()->setCreaseDirection(CreaseDirection::U);
    const Uv before = point.getPrimeGeomPoint()->getUV();
    smoothToRest(onFace);
    ASSERT_EQ(point.classifyOn(point.getPrimeTopoid()), Status::Ok);
    EXPECT_NEAR(point.getPrimeGeomPoint()->getU(), before.u, 1e-6);
    EXPECT_GT(std::abs(point.getPrimeGeomPoint()->getV() - before.v), 0.04);
}

TEST_F(SurfaceSmoothing, AveragesOnTheNodesOwnEntity) {
    // The plain average of these four corners of the box is (6/4, 4/4, 2/4) = (1.5, 1, 0.5). The
    // interior node gets just that; the others get it brought onto their own face, edge or vertex,
    // for instance (1.5, 0, 0) on the edge.
    const PointerList<MBE0> others{n[0], n[2], n[8], n[26]};
    const std::pair<MBE0*, Point3> cases[] = {
        {&onVertex, {0, 0, 0}}, {&onEdge, {1.5, 0, 0}}, {&onFace, {1.5, 1, 0}}, {&run.node({1, 1, 1}), {1.5, 1, 0.5}}};
    for (const auto& [node, expected] : cases) {
        MBPoint trial;
        ASSERT_EQ(node->computeAveragedPoint(trial, others), Status::Ok);
        EXPECT_NEAR(trial.position().distance(expected), 0.0, 1e-12);
        EXPECT_EQ(trial.getPrimeTopoid(), node->getPoint().getPrimeTopoid());
    }
}

} // namespace
} // namespace tessara::testing
