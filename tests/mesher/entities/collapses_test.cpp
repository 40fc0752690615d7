// The operations that take a node or an edge out of the mesh.

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/four_tet_collapse.h"
#include "mesher/entities/queue_links.h"
#include "mesher/entities/replacement.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using namespace mesher;
using ::testing::ElementsAre;

constexpr TetQualityMode kMode = TetQualityMode::Element;

// Finds a node by a linear search with a tolerance of 1e-9, or returns null, which is how the
// tests see that a node has gone. A collapse may retire nodes, so the tests look them up again by
// position instead of keeping pointers.
MBE0* nodeAt(const Point3& position) {
    for (MBE0* node : MBE0::getRegistry())
        if (node->getPosition().distance(position) < 1e-9)
            return node;
    return nullptr;
}

// Null when either node is missing or no edge joins them. The helpers below dereference the result
// at once, so their edge has to exist.
MBE1* edgeAt(const Point3& a, const Point3& b) {
    return nodeAt(a) && nodeAt(b) ? nodeAt(a)->findMBE1To(*nodeAt(b)) : nullptr;
}

// The assertion here ends only this helper; the calling test goes on after a failed split.
void splitAt(const Point3& a, const Point3& b, const Point3& point) {
    SplitHalves halves;
    ASSERT_EQ(edgeAt(a, b)->splitAtPoint(point, {}, {}, halves), Status::Ok);
}

// A refusal is not an error: the status is Ok and the flag stays false. The mesh is audited in
// both cases, so a refused collapse must leave it consistent too.
bool collapseShort(const Point3& a, const Point3& b, double tolerance) {
    bool collapsed = false;
    EXPECT_EQ(edgeAt(a, b)->collapseShortEdge(collapsed, tolerance), Status::Ok);
    EXPECT_TRUE(auditMesh());
    return collapsed;
}

// Like collapseShort, but for a collapse within the surface, with the surface audit. The links
// receive the changed faces that lie on the given face.
bool collapseInFace(const Point3& a, const Point3& b, Topoid face = 0, const Links& links = {}) {
    bool done = false;
    EXPECT_EQ(edgeAt(a, b)->collapseInFace(face, false, links, done), Status::Ok);
    EXPECT_TRUE(auditSurfaceMesh());
    return done;
}

TEST(ShortEdgeCollapse, KeepsAVertexAndOtherwiseTheEndWithTheLongerEdges) {
    MeshRun run(box(10, 10, 10).model());
    run.buildWireFrame();
    // The short piece of 0.1 is below the tolerance of 0.2. Its corner end is a vertex and stays,
    // so the edge runs from 0 to 10 again.
    splitAt({0, 0, 0}, {10, 0, 0}, {0.1, 0, 0});
    EXPECT_TRUE(collapseShort({0, 0, 0}, {0.1, 0, 0}, 0.2));
    ASSERT_NE(edgeAt({0, 0, 0}, {10, 0, 0}), nullptr);

    // Neither end of this piece is a vertex. The other edge at 3 is 3 long and the one at 3.1 is
    // 6.9 long, so 3.1 stays, and the model edge is left with two pieces, 0 to 3.1 and 3.1 to 10.
    splitAt({0, 0, 0}, {10, 0, 0}, {3, 0, 0});
    splitAt({3, 0, 0}, {10, 0, 0}, {3.1, 0, 0});
    EXPECT_TRUE(collapseShort({3, 0, 0}, {3.1, 0, 0}, 0.2));
    EXPECT_EQ(nodeAt({3, 0, 0}), nullptr);
    EXPECT_EQ(findAttribute(run.nearest(kEdgeDimension, {5, 0, 0}))->getMBE1List()->size(), 2);
}

TEST(ShortEdgeCollapse, LeavesAPlateItsThickness) {
    MeshRun run(box(1000, 1000, 1).model());
    run.buildWireFrame();
    // Being shorter than the tolerance is not enough: the thickness of 1 withstands a tolerance of
    // 2 and gives way only at the far larger 101.
    EXPECT_FALSE(collapseShort({0, 0, 0}, {0, 0, 1}, 2.0));
    EXPECT_TRUE(collapseShort({0, 0, 0}, {0, 0, 1}, 101.0));
}

TEST(ShortEdgeCollapse, KeepsTheNodeAtTheFreeEndOfACutAndDropsAnEdgeThatIsFreeAtBothEnds) {
    MeshRun run(box(10, 10, 10).model());
    run.buildWireFrame();
    // Strips a corner of its edges except the one to towards. The loop runs over a copy because
    // retiring an edge changes the node's own list, and the edge leaves its model edge's list
    // before it is retired.
    const auto leaveOnly = [](const Point3& corner, const Point3& towards) {
        for (MBE1* edge : copyOf(nodeAt(corner)->getMBE1List()))
            if (!edge->hasEnd(*nodeAt(towards))) {
                replaceInModelEdges(*edge, {});
                ASSERT_EQ(retireEdge(*edge), Status::Ok);
            }
    };
    const Point3 corner{0, 0, 0}, near{0.1, 0, 0}, far{10, 0, 0};
    const Topoid cornerVertex = run.nearest(kVertexDimension, corner);
    const Topoid farVertex = run.nearest(kVertexDimension, far);
    splitAt(corner, far, near);
    // The corner's node keeps the vertex though its only edge is the one that collapses.
    leaveOnly(corner, near);
    // By edge length alone the node at 0.1 would stay, since its other edge is 9.9 long and the
    // corner has no other.
    EXPECT_TRUE(collapseShort(corner, near, 0.2));
    ASSERT_NE(nodeAt(corner), nullptr);
    EXPECT_EQ(nodeAt(near), nullptr);
    EXPECT_EQ(findAttribute(cornerVertex)->getMBE0(), nodeAt(corner));
    EXPECT_THAT(nodeAt(corner)->getMBE1List(), ElementsAre(edgeAt(corner, far)));

    // An edge that nothing else meets takes both its nodes with it.
    leaveOnly(far, corner);
    // Both ends are free now, and the tolerance is far above the length of 10. Both vertices have
    // to forget their nodes, or they would point at retired ones.
    EXPECT_TRUE(collapseShort(corner, far, 2000.0));
    EXPECT_EQ(nodeAt(corner), nullptr);
    EXPECT_EQ(nodeAt(far), nullptr);
    for (const Topoid vertex : {cornerVertex, farVertex})
        EXPECT_EQ(findAttribute(vertex)->getMBE0(), nullptr);
}

/// A wedge whose end face (0, 0), (10, 0), (10, 0.1) is a sliver.
class SliverWedge : public ::testing::Test {
protected:
    void SetUp() override { run.buildWireFrame(); }

    // The run has to be declared before sliver, whose initialiser asks it for a face. At x = 9 the
    // end face reaches from y = 0 to 0.09, so (9, 0.04, 0) lies inside it.
    MeshRun run{prism({{0, 0}, {10, 0}, {10, 0.1}}, 5).model()};
    const Point3 tip{0, 0, 0}, low{10, 0, 0}, high{10, 0.1, 0};
    const Topoid sliver = run.nearest(kFaceDimension, {9, 0.04, 0});
    const double tolerance = 20.0;
};

TEST_F(SliverWedge, ClosesWhenItsShortEdgeCollapses) {
    const std::array vertices{run.nearest(kVertexDimension, low), run.nearest(kVertexDimension, high)};
    const std::array modelEdges{edgeAt(tip, low)->getTopoid(), edgeAt(tip, high)->getTopoid()};
    // Notes whether the two long edges run in opposite directions as seen from the tip. This has
    // to be read before the collapse, which leaves one edge for both.
    const bool opposite = edgeAt(tip, low)->findEnd(*nodeAt(tip)) != edgeAt(tip, high)->findEnd(*nodeAt(tip));
    ASSERT_TRUE(collapseShort(low, high, tolerance));

    // Either end of the short edge may survive, so what follows is worked out from the one that
    // did.
    const bool keptLow = nodeAt(low) != nullptr;
    MBE0* kept = nodeAt(keptLow ? low : high);
    MBE1* merged = kept->findMBE1To(*nodeAt(tip));
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(merged->isMerged());
    // The surviving node now serves both vertices, and the merged edge both model edges.
    for (const Topoid vertex : vertices) {
        EXPECT_EQ(findAttribute(vertex)->getMBE0(), kept);
        EXPECT_NE(kept->getPoint().findGeomPoint(vertex), nullptr);
    }
    for (const Topoid modelEdge : modelEdges)
        EXPECT_THAT(*findAttribute(modelEdge)->getMBE1List(), ElementsAre(merged));

    // The sliver's two sides cancel; the long face of the edge that went now has the other.
    const Topoid inherited = run.nearest(kFaceDimension, keptLow ? Point3(9, 0.09, 2) : Point3(9, 0, 2));
    // The side codes are read from the mid-points of the two halves, which a split has to pass on.
    // If the low node stayed, the edge to the high one went, and its long face is the one through
    // (9, 0.09, 2). Its code is reversed when the two edges ran in opposite directions.
    SplitHalves halves;
    ASSERT_EQ(merged->split({}, {}, halves), Status::Ok);
    for (const MBE1* half : {halves.first, halves.second}) {
        const MBPoint& mid = *half->getOwnedMidPoint();
        EXPECT_EQ(mid.findGeomPoint(sliver)->getSideCode(), SideCode::Cancelled);
        EXPECT_EQ(mid.findGeomPoint(inherited)->getSideCode(), opposite ? SideCode::Reversed : SideCode::Along);
    }
    for (const Topoid modelEdge : modelEdges)
        EXPECT_THAT(*findAttribute(modelEdge)->getMBE1List(), ElementsAre(halves.first, halves.second));
}

TEST_F(SliverWedge, StaysAsItWasWhenTheCollapseIsRefused) {
    MBE1& edge = *edgeAt(low, high);
    // The edge is 0.1 long and so within the tolerance of 0.2; what holds it is that neither it
    // nor its model edge may be given up.
    edge.setDeletable(false);
    findAttribute(edge.getTopoid())->setDefeaturable(false);
    EXPECT_FALSE(collapseShort(low, high, 0.2));

    // Two edges that would fall together have no face in common any more.
    findAttribute(sliver)->setSuppressed(true);
    EXPECT_FALSE(collapseShort(low, high, tolerance));
    EXPECT_TRUE(edge.isOnModelEdge());
    EXPECT_FALSE(edge.isDeletable());
    // A triangular prism has nine edges, and each corner meets the same number of faces and edges.
    // Equal counts at low and tip therefore show that no geometry record was passed on before the
    // refusal.
    EXPECT_EQ(MBE1::getCount(), 9);
    EXPECT_EQ(nodeAt(low)->getPoint().getGeomPointCount(), nodeAt(tip)->getPoint().getGeomPointCount());
}

class CollapseInFace : public ::testing::Test {
protected:
    // Each side of the block shows 9 unit squares of two triangles, which makes 108 triangles in
    // all.
    void SetUp() override { run.buildSurface(blockOfTets(3, 3, 3)); }

    MeshRun run{box(3, 3, 3).model()};
    const Topoid bottom = run.nearest(kFaceDimension, {1, 1, 0});
};

TEST_F(CollapseInFace, KeepsTheEndOnTheModelEdge) {
    // Its long edges would make the inner node the one to stay.
    EXPECT_TRUE(collapseInFace({1, 0, 0}, {2, 1, 0}));
    EXPECT_NE(nodeAt({1, 0, 0}), nullptr);
    EXPECT_EQ(nodeAt({2, 1, 0}), nullptr);
    // Six sides of 3 by 3 give 54, and the collapse must not change that total.
    EXPECT_NEAR(surfaceArea(), 54.0, 1e-12);
    for (const MBE2* face : nodeAt({1, 0, 0})->getMBE2List())
        EXPECT_TRUE(face->isOnModelFace() && face->canGrowOnSide(1));
}

TEST_F(CollapseInFace, SlidesAlongAModelEdgeAndLinksOnlyTheGivenFace) {
    // The queue has to exist before the link that fills it. The model edge goes from three unit
    // pieces to two. Faces on the adjoining side y = 0 change as well, but the link must get only
    // those of the bottom.
    PointerQueue<MBE2> queue;
    MBE2ToFaceQueue toQueue(queue);
    EXPECT_TRUE(collapseInFace({1, 0, 0}, {2, 0, 0}, bottom, {&toQueue}));
    EXPECT_EQ(findAttribute(run.nearest(kEdgeDimension, {1.5, 0, 0}))->getMBE1List()->size(), 2);
    EXPECT_EQ(queue.size(), 2);
    for (const MBE2* face : queue)
        EXPECT_EQ(face->getTopoid(), bottom);
}

TEST_F(CollapseInFace, RefusesWhatWouldDamageTheModelOrTheSurface) {
    // The ends lie on the model edges y = 0 and x = 3, so joining them would cut off the corner at
    // (3, 0, 0).
    EXPECT_FALSE(collapseInFace({2, 0, 0}, {3, 1, 0})) << "cuts a corner between two model edges";

    // The point (2, 2, 0) is opposite the edge in one of its triangles; the mark on that node
    // alone is enough to refuse.
    nodeAt({2, 2, 0})->getPoint().getPrimeGeomPoint()->setVertexOrSingular(true);
    EXPECT_FALSE(collapseInFace({1, 1, 0}, {2, 1, 0})) << "has a singular point as an apex";

    MBE2* face = nullptr;
    ASSERT_EQ(findMBE2ByMBE0s(*nodeAt({1, 1, 3}), *nodeAt({2, 1, 3}), *nodeAt({2, 2, 3}), face), Status::Ok);
    // The new node is joined to both ends of the edge and so becomes a third common neighbour
    // beside the two apexes. The split turns one triangle into three; collapsing the new node
    // leaves one again, hence 108 at the end.
    ASSERT_EQ(face->splitAtPoint({1.7, 1.3, 3}, {}), Status::Ok);
    EXPECT_FALSE(collapseInFace({1, 1, 3}, {2, 1, 3})) << "has three common neighbours";
    EXPECT_TRUE(collapseInFace({1.7, 1.3, 3}, {2, 1, 3})) << "a node with three edges just disappears";
    EXPECT_EQ(MBE2::getCount(), 108);
}

TEST(CollapseOfAnEar, HandsTheModelEdgeToTheSideThatStays) {
    // The triangle (a, c, b) of the disc has two edges on the rim.
    MeshRun run(cylinder(1, 1).model());
    const Topoid rim = run.nearest(kEdgeDimension, {0, 1, 0});
    const Topoid disc = run.nearest(kFaceDimension, {0, 0, 0});
    const Topoid side = run.nearest(kFaceDimension, {0, 1, 0.5});
    MBE0 &a = run.node({0.8, 0.6, 0}, rim), &b = run.node({0.6, 0.8, 0}, rim), &c = run.node({0, 1, 0}, rim);
    MBE0 &centre = run.node({0, 0, 0}, disc), &p = run.node({0.8, 0.6, 0.3}, side), &q = run.node({0, 1, 0.3}, side);
    // The rim runs from a over b to c. The chord from a to c comes only with the disc's triangles
    // and starts as an inner edge of the disc.
    PointerList<MBE1> onRim{MBE1::initWithGeometricMidPoint(rim, false, a, b),
                            MBE1::initWithGeometricMidPoint(rim, false, b, c)};
    ASSERT_EQ(findAttribute(rim)->setMBE1List(onRim), Status::Ok);
    ASSERT_TRUE(MBE2::init(disc, true, {&a, &c, &b}) && MBE2::init(disc, true, {&a, &centre, &c}));
    ASSERT_TRUE(MBE2::init(side, false, {&a, &b, &p}) && MBE2::init(side, false, {&b, &q, &p}) &&
                MBE2::init(side, false, {&b, &c, &q}) &&
                MBE2::init(side, false, {&a, &p, &run.node({0, -1, 1}, side)}));

    bool done = false;
    // The collapse takes b away, so the chord falls together with the piece from b to c. It must
    // take over the rim's id and its place in the list, with one face on the disc and one on the
    // side.
    ASSERT_EQ(onRim[0]->collapseInFace(disc, false, {}, done), Status::Ok);
    ASSERT_TRUE(done);
    EXPECT_TRUE(auditMesh());
    MBE1* chord = a.findMBE1To(c);
    EXPECT_EQ(chord->getTopoid(), rim);
    EXPECT_EQ(chord->faceCount(), 2);
    EXPECT_THAT(*findAttribute(rim)->getMBE1List(), ElementsAre(chord));
}

TEST(EdgeRemoval, RefillsOnlyARingThatGainsByIt) {
    // Refilling a ring of three takes two tetrahedra, and a ring of four takes four. With four the
    // count is therefore the same either way, and only the missing edge tells whether it was
    // removed. The taller rings gain and the flatter ones do not; the ring of five keeps its edge
    // even at 3.0.
    struct Case {
        int ring;
        double halfHeight;
        int tetsAfter;
        bool removed;
    };
    for (const Case& c :
         {Case{3, 1.4, 2, true}, {3, 0.3, 3, false}, {4, 2.0, 4, true}, {4, 0.5, 4, false}, {5, 3.0, 5, false}}) {
        MeshRun run;
        const auto n = run.build(tetsAroundEdge(c.ring, c.halfHeight));
        // The refill has to fill exactly the space of the ring, so the volume of the corners must
        // not change.
        const double volume = cornerVolume();
        ASSERT_EQ(n[0]->findMBE1To(*n[1])->removeInteriorEdge(run.volume(), kMode, {}), Status::Ok);
        EXPECT_TRUE(auditVolumeMesh());
        EXPECT_EQ(n[0]->findMBE1To(*n[1]) == nullptr, c.removed) << c.ring << " " << c.halfHeight;
        EXPECT_EQ(MBE3::getCount(), c.tetsAfter);
        EXPECT_NEAR(cornerVolume(), volume, 1e-12);
    }
}

TEST(EdgeRemoval, TakesTheBetterDiagonal) {
    // The ring nodes start at 2, so the diagonals are 2 to 4 and 3 to 5. Drawing one node in
    // shortens its diagonal, which must then be chosen. Trying both rules out a choice that merely
    // follows the order of the nodes.
    for (const int drawnIn : {2, 3}) {
        MeshRun run;
        TetTable table = tetsAroundEdge(4, 2.0);
        table.points[drawnIn] = table.points[drawnIn].scaled(0.7);
        const auto n = run.build(table);
        ASSERT_EQ(n[0]->findMBE1To(*n[1])->removeInteriorEdge(run.volume(), kMode, {}), Status::Ok);
        EXPECT_NE(n[drawnIn]->findMBE1To(*n[drawnIn + 2]), nullptr);
    }
}

TEST(EdgeRemoval, LeavesWhatIsProtected) {
    // The first three mark the edge itself or one of its faces; the last leaves the mesh alone and
    // raises the acceptance ratio.
    const std::function<void(MBE1&)> protections[] = {
        [](MBE1& edge) { edge.setOnModelEdge(true); }, [](MBE1& edge) { edge.setNearCrease(true); },
        [](MBE1& edge) { edge.getMBE2List()[1]->setOnModelFace(true); },
        [](MBE1&) { setMesherParameter(Parameter::QualityAcceptanceRatio, 10.0); }};
    for (const auto& protect : protections) {
        MeshRun run;
        // The test above removes the edge of this same ring, leaving two tetrahedra, so three at
        // the end mean that the protection held.
        const auto n = run.build(tetsAroundEdge(3, 1.4));
        protect(*n[0]->findMBE1To(*n[1]));
        ASSERT_EQ(n[0]->findMBE1To(*n[1])->removeInteriorEdge(run.volume(), kMode, {}), Status::Ok);
        EXPECT_EQ(MBE3::getCount(), 3);
    }
}

TEST(FourTetCollapse, UndoesASplitOfATetrahedronUnlessTheNodeIsFixed) {
    MeshRun run;
    run.build(blockOfTets(1, 1, 1));
    // Splitting changes the registry, so the loop runs over a copy. The six tetrahedra of the
    // block become 24.
    for (MBE3* tet : MBE3::getRegistry().toVector())
        ASSERT_EQ(tet->splitAtPoint(run.volume(), tet->getCentroid(), {}), Status::Ok);
    ASSERT_EQ(MBE3::getCount(), 24);

    const auto nodes = PointerList<MBE0>::from(MBE0::getRegistry().toVector());
    // The last node is one of the six centroids. Since it may not move, its four tetrahedra stay
    // while the other five groups become one each, and it is the one node left beside the eight
    // corners.
    nodes.back()->getPoint().setMovable(false);
    ASSERT_EQ(collapseFourTetNodes(nodes, run.volume(), kMode, {}), Status::Ok);
    EXPECT_TRUE(auditVolumeMesh());
    EXPECT_EQ(MBE3::getCount(), 5 + 4);
    EXPECT_EQ(MBE0::getCount(), 8 + 1);
}

} // namespace
} // namespace tessara::testing
