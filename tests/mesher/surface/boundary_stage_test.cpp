#include "mesher/surface/boundary/boundary_stage.h"

#include "mesher/geometry/curve.h"
#include "mesher/surface/boundary/boundary_edges.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/qel/live_qel.h"
#include "tests/support/solids/solids.h"
#include "tests/support/surface_run.h"

#include <gtest/gtest.h>

#include <map>

namespace tessara::mesher {
namespace {

using namespace tessara::testing;

int mergedEdgeCount() {
    return static_cast<int>(std::ranges::count_if(MBE1::getRegistry(), &MBE1::isMerged));
}

/// The mesh is sound and free of links, each model edge that is kept is one unbroken chain, and its vertices hold their
/// nodes.
void expectSoundBoundary(const SurfaceRun& run) {
    EXPECT_TRUE(auditMesh());
    for (const MBE1* edge : MBE1::getRegistry())
        EXPECT_EQ(edge->linkCount(), 0);
    for (const QelEntity* edge : cellClosure(*run.model().getRegion(), kEdgeDimension)) {
        if (attributeOf(*edge).isSuppressed())
            continue;
        std::map<int, int> degree;
        for (const MBE1* segment : *attributeOf(*edge).getMBE1List())
            for (const MBE0* end : segment->getMBE0s())
                ++degree[end->getId()];
        for (const QelUse& use : edge->downUses()) {
            const MBE0* node = attributeOf(use.usedEntity()).getMBE0();
            ASSERT_NE(node, nullptr);
            degree[node->getId()] += edge->isClosed() ? 2 : 1;
        }
        for (const auto& [id, count] : degree)
            EXPECT_EQ(count % 2, 0) << "node " << id << " on edge " << topoidNumber(edge->id());
    }
}

TEST(BoundaryStage, LeavesTheShapeOfAPlainSolidAlone) {
    for (const auto& [name, solid] : solidsOfEveryKind()) {
        for (const double slider : {-1.0, 0.0, 1.0}) {
            SCOPED_TRACE(name + " at " + std::to_string(slider));
            SurfaceRun run(solid.askew().model(), slider);
            ASSERT_TRUE(run.meshEdges());
            expectSoundBoundary(run);
            EXPECT_EQ(mergedEdgeCount(), 0);
            double length = 0;
            for (const QelEntity* edge : cellClosure(*run.model().getRegion(), kEdgeDimension))
                length += attributeOf(*edge).curve()->length();
            EXPECT_NEAR(measureBoundaryEdges().lengthSum, length, 0.03 * length);
        }
    }
}

TEST(BoundaryStage, RefinesANarrowLigamentAndGradesTheSizeFromIt) {
    const auto model = box(40, 40, 20).cut(cylinder(3, 20).moved({36.9, 20, 0})).model();
    const Point3 ligament(40, 20, 0);
    const auto lengthAtLigament = [&] {
        const auto edges = MBE1::getRegistry().toVector();
        return std::ranges::min(edges, {}, [&](MBE1* e) { return e->getMidPoint().distance(ligament); })->getLength();
    };
    LiveQel live;
    {
        SurfaceRun run(model);
        const double asked = getMesherParameter(Parameter::ElementSize);
        ASSERT_TRUE(run.meshEdges());
        expectSoundBoundary(run);
        EXPECT_LT(lengthAtLigament(), 0.1 * getMesherParameter(Parameter::ProximitySplitRatio));
        const double lowered = getMesherParameter(Parameter::ElementSize);
        EXPECT_DOUBLE_EQ(lowered, 0.5 * (asked + measureBoundaryEdges().meanLength()));
        EXPECT_LT(run.sizer().sizeAt(ligament), 0.7 * lowered);
        EXPECT_EQ(run.sizer().sizeAt({0, 20, 10}), lowered);
    }
    live.set("tsmesh refinetimes", "0");
    live.set("tsmesh edgedefeature", "no");
    SurfaceRun run(model);
    ASSERT_TRUE(run.meshEdges());
    EXPECT_GT(lengthAtLigament(), 2.0);
}

TEST(BoundaryStage, CollapsesATinyEdgeOntoOneOfItsVertices) {
    SurfaceRun run(prism({{0, 0}, {10, 0}, {10, 9.996}, {9.996, 10}, {0, 10}}, 10).model());
    ASSERT_TRUE(run.meshEdges());
    expectSoundBoundary(run);
    EXPECT_GT(measureBoundaryEdges().minLength, 0.02);
    EXPECT_EQ(findAttribute(run.nearest(kVertexDimension, {10, 9.996, 0}))->getMBE0(),
              findAttribute(run.nearest(kVertexDimension, {9.996, 10, 0}))->getMBE0());
    EXPECT_GT(mergedEdgeCount(), 0) << "the sliver face between the two long edges closes";
}

TEST(BoundaryStage, ClosesASliverFaceWithoutMovingAVertex) {
    // A step whose riser tapers from nothing to far less than the tolerance.
    const Solid stepped = box(10, 10, 5).cut(box(20, 20, 5).turned({1, 0, 0}, -0.02).moved({5, 0, 5}));
    for (const Solid& solid : {stepped, stepped.asNurbs()}) {
        LiveQel live;
        {
            SurfaceRun run(solid.model());
            ASSERT_TRUE(run.meshEdges());
            expectSoundBoundary(run);
            const auto& upper = *findAttribute(run.nearest(kEdgeDimension, {5, 5, 5}))->getMBE1List();
            EXPECT_TRUE(std::ranges::all_of(upper, &MBE1::isMerged));
            for (const MBE0* node : MBE0::getRegistry())
                if (node->getPoint().isOnVertex()) {
                    EXPECT_EQ(topoidDimension(node->getPoint().getPrimeTopoid()), kVertexDimension);
                }
        }
        live.set("tsmesh edgedefeature", "n");
        SurfaceRun run(solid.model());
        ASSERT_TRUE(run.meshEdges());
        EXPECT_LE(mergedEdgeCount(), 1);
    }
}

TEST(BoundaryStage, KeepsBothSidesOfAThinWall) {
    SurfaceRun run(box(10, 10, 0.005).askew().model());
    ASSERT_TRUE(run.meshEdges());
    expectSoundBoundary(run);
    EXPECT_EQ(mergedEdgeCount(), 0);
    EXPECT_NEAR(measureBoundaryEdges().lengthSum, 80.02, 1e-6);
}

TEST(BoundaryStage, ClosesASlotThinnerThanTheToleranceWhole) {
    // Cut into one side: the slot's floor and ceiling face each other across the void, where a wall's faces face away.
    const auto model = box(10, 10, 10).cut(box(3, 4, 0.005).moved({7, 3, 5})).model();
    const std::map<std::string, Point3> slot{{"floor", {8.5, 5, 5}},
                                             {"ceiling", {8.5, 5, 5.005}},
                                             {"side", {8.5, 3, 5.0025}},
                                             {"other side", {8.5, 7, 5.0025}},
                                             {"end", {7, 5, 5.0025}}};
    {
        SurfaceRun run(model);
        ASSERT_TRUE(run.meshEdges());
        expectSoundBoundary(run);
        for (const auto& [name, point] : slot)
            EXPECT_TRUE(findAttribute(run.nearest(kFaceDimension, point))->isSuppressed()) << name;
        EXPECT_FALSE(findAttribute(run.nearest(kFaceDimension, {10, 1, 1}))->isSuppressed()) << "the wall it opens in";
        for (const MBE0* node : MBE0::getRegistry())
            EXPECT_FALSE(node->getPosition().z > 5.0 && node->getPosition().z < 5.005) << "a node inside the slot";
    }
    // A slot closed in part would leave its faces twisted: one short edge across it that must stay keeps it all open.
    SurfaceRun run(model);
    findAttribute(run.nearest(kEdgeDimension, {10, 3, 5.0025}))->setDefeaturable(false);
    ASSERT_TRUE(run.meshEdges());
    expectSoundBoundary(run);
    EXPECT_EQ(mergedEdgeCount(), 0);
    for (const auto& [name, point] : slot)
        EXPECT_FALSE(findAttribute(run.nearest(kFaceDimension, point))->isSuppressed()) << name;
}

TEST(BoundaryStage, KeepsARoundHoleWiderThanTheCollapseLength) {
    // A hole 10 across in a plate 2 thick. At 0.03 of the diagonal, some 6.2, the segments of its circles are shorter
    // than the collapse length; collapsed one by one, they would fold each circle onto itself and close the hole.
    const auto model = box(200, 50, 2).cut(cylinder(5, 2).moved({100, 25, 0})).model();
    for (const char* share : {"0.001", "0.03"}) {
        SCOPED_TRACE(share);
        LiveQel live;
        live.set("tsmesh defeaturePercent", share);
        SurfaceRun run(model);
        ASSERT_TRUE(run.meshEdges());
        expectSoundBoundary(run);
        EXPECT_FALSE(findAttribute(run.nearest(kFaceDimension, {95, 25, 1}))->isSuppressed());
        EXPECT_EQ(mergedEdgeCount(), 0);
        for (const double z : {0.0, 2.0})
            EXPECT_GE(findAttribute(run.nearest(kEdgeDimension, {95, 25, z}))->getMBE1List()->size(), 3U);
    }
}

TEST(BoundaryStage, ClosesARoundHoleNarrowerThanTheCollapseLengthWhole) {
    // The same hole at 0.05 to 0.065 of the diagonal, some 10.3 to 13.4: each circle folds onto itself into one merged
    // edge that is longer than the collapse length through its middle, a cut whose sides have both closed, from the
    // vertex to a free end. Refined and defeatured, the cut folds onto itself again and its last edge collapses into
    // the vertex: the folded pairs stay closed and the vertex keeps its node, so the cut goes whole, as the circle of
    // a larger share, which is shorter than the length, does at once.
    const auto model = box(200, 50, 2).cut(cylinder(5, 2).moved({100, 25, 0})).model();
    for (const char* share : {"0.05", "0.055", "0.06", "0.065", "0.07"}) {
        SCOPED_TRACE(share);
        LiveQel live;
        live.set("tsmesh defeaturePercent", share);
        SurfaceRun run(model);
        ASSERT_TRUE(run.meshSurface());
        EXPECT_TRUE(auditSurfaceMesh());
        EXPECT_EQ(eulerNumber(), 2);
        EXPECT_NEAR(surfaceArea(), 2 * 200 * 50 + 2 * 2 * (200 + 50), 1e-6);
        const PointerList<MBE2>* wall = run.faceAt({95, 25, 1}).getMBE2List();
        EXPECT_TRUE(!wall || wall->empty());
        for (const double z : {0.0, 2.0})
            EXPECT_EQ(findAttribute(run.nearest(kEdgeDimension, {95, 25, z}))->getMBE1List()->size(), 0U);
    }
}

int callsUntilCancel = 0;

TEST(BoundaryStage, ACancelAtAnyMomentLeavesNoMesh) {
    const auto model = prism({{0, 0}, {10, 0}, {10, 9.996}, {9.996, 10}, {0, 10}}, 10).asNurbs().model();
    int cancels = 0;
    for (int calls = 1;; calls += 1 + calls / 4) {
        SurfaceRun run(model, -1.0);
        callsUntilCancel = calls;
        runState().progress = [](int, const char*) { return static_cast<int>(--callsUntilCancel > 0); };
        if (run.meshEdges())
            break;
        ++cancels;
        EXPECT_TRUE(runState().cancelFlag);
        EXPECT_EQ(MBE1::getCount(), 0);
        EXPECT_EQ(MBE0::getCount(), 0);
        EXPECT_TRUE(auditMesh());
    }
    EXPECT_GT(cancels, 15);
}

} // namespace
} // namespace tessara::mesher
