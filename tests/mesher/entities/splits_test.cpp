/*
 * Splits edges and triangles of small meshes and checks the pieces, the new node and the
 * bookkeeping around them. The split helper wraps the plain edge split, while other tests call the
 * variants that take a point or a position, or that cut a triangle into three or four. After a
 * split the mesh audits confirm that the entities still fit together, and the tests then check
 * counts, geometry, inherited flags, queue links and the triangle lists of model faces. The last
 * test covers the check that decides whether an edge between two triangles is acceptable.
 */
#include "mesher/attributes/run_state.h"
#include "mesher/entities/queue_links.h"
#include "mesher/entities/replacement.h"
#include "mesher/geometry/surface.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

#include <map>
#include <optional>

namespace tessara::testing {
namespace {

using namespace mesher;

// Records a failed status without stopping the test. The first half keeps end 0 of the old edge,
// the second keeps end 1, and the new node lies between them.
SplitHalves split(MBE1& edge, const SplitOptions& options = {}, const LinkSets& links = {}) {
    SplitHalves halves;
    EXPECT_EQ(edge.split(options, links, halves), Status::Ok);
    return halves;
}

TEST(EdgeSplit, DoublesARingOfAnySize) {
    // Each tetrahedron around the edge is cut in two, so 3 become 6 and 70 become 140 while the
    // total volume stays the same.
    for (const int count : {3, 32, 70}) {
        MeshRun run;
        const auto n = run.build(tetsAroundEdge(count));
        const double volume = cornerVolume();
        const auto [first, second] = split(*n[0]->findMBE1To(*n[1]));
        ASSERT_TRUE(auditVolumeMesh());
        EXPECT_EQ(MBE3::getCount(), 2 * count);
        EXPECT_NEAR(cornerVolume(), volume, 1e-12);
        EXPECT_EQ(first->getMBE0(0), n[0]);
        EXPECT_EQ(second->getMBE0(1), n[1]);
        // The edge is straight and centred on the origin, so the new node lands there and neither
        // a curve nor a stored middle is needed for the first half.
        EXPECT_EQ(first->getMBE0(1)->getPosition(), Point3());
        EXPECT_FALSE(first->ownsMidPoint());
    }
}

TEST(EdgeSplit, KeepsAModelFaceThatHasMaterialOnBothSides) {
    MeshRun run;
    const auto n = run.build(tetsAroundEdge(4));
    MBE1& edge = *n[0]->findMBE1To(*n[1]);
    // This triangle has tetrahedra on both sides and is still marked as lying on a model face. The
    // split cuts it in two, and each half of the edge must have exactly one marked triangle.
    edge.getMBE2List()[0]->setOnModelFace(true);
    const auto [first, second] = split(edge);
    EXPECT_TRUE(auditMesh());
    EXPECT_EQ(eulerNumber(), 1);
    for (const MBE1* half : {first, second})
        EXPECT_EQ(std::ranges::count_if(half->getMBE2List(), &MBE2::isOnModelFace), 1);
}

TEST(EdgeSplit, PutsTheNodeAndTheHalvesOnTheSurface) {
    MeshRun run(sphere(1).model());
    const auto n = run.build(octahedronOfTets(1));
    // Read before the split, because the split replaces the edge. The curved middle itself has to
    // become the position of the new node.
    const Point3 oldMiddle = n[1]->findMBE1To(*n[3])->getMidPoint();
    const auto [first, second] = split(*n[1]->findMBE1To(*n[3]));
    EXPECT_EQ(first->getMBE0(1)->getPosition(), oldMiddle);
    // All the edges at the new node join points of the unit sphere and have their middle on it,
    // except the one to the centre n[0], which is straight and has its middle at radius 0.5.
    for (const MBE1* edge : first->getMBE0(1)->getMBE1List())
        EXPECT_NEAR(asVector3(edge->getMidPoint()).length(), edge->hasEnd(*n[0]) ? 0.5 : 1.0, 1e-9);

    SplitHalves halves;
    // The given point has radius 0.5 and the edge lies on the sphere, so the node is pushed out to
    // (-0.6, -0.8, 0).
    ASSERT_EQ(n[2]->findMBE1To(*n[4])->splitAtPoint({-0.3, -0.4, 0}, {}, {}, halves), Status::Ok);
    EXPECT_NEAR(halves.first->getMBE0(1)->getPosition().distance({-0.6, -0.8, 0}), 0.0, 1e-9);
    // This edge runs to the centre of the ball, and the position given is used exactly, with no
    // projection.
    ASSERT_EQ(n[0]->findMBE1To(*n[5])->splitAtPosition({0.01, 0, 0.4}, {}, {}, halves), Status::Ok);
    EXPECT_EQ(halves.first->getMBE0(1)->getPosition(), Point3(0.01, 0, 0.4));
    EXPECT_TRUE(auditVolumeMesh());
}

TEST(EdgeSplit, PassesOnFlagsAndLinksOnlyTheChosenFace) {
    MeshRun run(box(1, 1, 1).model());
    const auto n = run.buildSurface(blockOfTets(1, 1, 1));
    MBE1& edge = *n[0]->findMBE1To(*n[1]);
    // Four marks are set so that the checks below can tell them apart: the open side, the moved
    // end and the ban on deletion pass to both halves, but the mark for coming from a master edge
    // does not.
    edge.setSideOpen(1, true);
    edge.setDeletable(false);
    edge.setEndMoved(true);
    edge.setFromMasterEdge(true);
    const Topoid modelEdge = edge.getTopoid();
    const Topoid bottom = run.nearest(kFaceDimension, {0.5, 0.5, 0});
    PointerQueue<MBE2> queue;
    // The link refers to the queue, so the queue has to outlive it.
    MBE2ToFaceQueue toQueue(queue);

    // The edge lies between the bottom and a side face of the box. The split leaves two triangles
    // on each, and the link topoid lets only the two on the bottom into the queue.
    const auto [first, second] = split(edge, {.linkTopoid = bottom}, {.faces = {&toQueue}});
    ASSERT_TRUE(auditSurfaceMesh());
    for (const MBE1* half : {first, second}) {
        EXPECT_TRUE(half->isSideOpen(1) && half->hasMovedEnd() && half->isOnModelEdge() && half->ownsMidPoint());
        EXPECT_FALSE(half->isSideOpen(0) || half->isDeletable() || half->isFromMasterEdge());
        for (const MBE2* face : half->getMBE2List())
            EXPECT_TRUE(face->canGrowOnSide(1) && !face->canGrowOnSide(0));
    }
    // The model edge must list the two halves in order, and the edge they replace must be gone
    // from its list.
    EXPECT_THAT(*findAttribute(modelEdge)->getMBE1List(), ::testing::ElementsAre(first, second));
    EXPECT_EQ(queue.size(), 2);
    for (const MBE2* face : queue)
        EXPECT_EQ(face->getTopoid(), bottom);
    EXPECT_TRUE(findAttribute(bottom)->isMeshChanged());
}

TEST(EdgeSplit, KeepsTheNodeOnACreaseOfBothEnds) {
    MeshRun run(cylinder(1, 2).model());
    const Topoid side = run.nearest(kFaceDimension, {0, 1, 1});
    const Surface& surface = *findAttribute(side)->surface();
    MBE0& a = run.node({0, 1, 1}, side);
    // The two ends differ both in height and in angle, so a node placed simply midway would not
    // share the v of the first end.
    MBE0& b = run.node({-0.6, 0.8, 1.5}, side);
    MBE1& edge = *MBE1::initWithGeometricMidPoint(side, false, a, b);
    edge.setNearCrease(true);
    for (const MBE0* end : {&a, &b}) {
        end->getPoint().setNearCrease(true);
        end->getPoint().getPrimeGeomPoint()->setCreaseDirection(CreaseDirection::V);
    }

    const auto [first, second] = split(edge);
    const MBPoint& point = first->getMBE0(1)->getPoint();
    EXPECT_TRUE(point.isNearCrease() && second->isNearCrease());
    EXPECT_EQ(point.getPrimeGeomPoint()->getCreaseDirection(), CreaseDirection::V);
    SurfacePoint place;
    // The node is projected afresh with no starting UV, so the check depends on its position and
    // not on parameters stored with it. The new node must have the v of end a.
    ASSERT_EQ(surface.project(kNoStartUv, point.position(), place), Status::Ok);
    EXPECT_NEAR(place.uv.v, a.getPoint().getPrimeGeomPoint()->getV(), 1e-6);

    // The second half still carries the crease mark, but its end b no longer does, and the split
    // must refuse such an edge.
    b.getPoint().setNearCrease(false);
    SplitHalves halves;
    EXPECT_EQ(second->split({}, {}, halves), Status::Failed);
}

TEST(TriangleSplit, ProjectsItsNodeAndGivesItTheMeshersOwnParameters) {
    MeshRun run(sphere(2).askew().model());
    TetTable table = octahedronOfTets(2);
    // The mesh points go through the same transformation as the solid. The centre is read after
    // this loop, so it is the moved one that the distances below need.
    for (Point3& point : table.points)
        point = Point3(askewPoint(point.copyOut()));
    const Point3 centre = table.points[0];
    run.build(table);
    MBE2& face = *MBE2::findById(0);
    const Topoid topoid = face.getTopoid();
    ASSERT_EQ(face.splitAtPoint(face.getCentroid(), {}), Status::Ok);
    EXPECT_TRUE(auditVolumeMesh());
    // The triangle lies on the surface and has one tetrahedron behind it. That one becomes three,
    // so 8 - 1 + 3 = 10.
    EXPECT_EQ(MBE3::getCount(), 10);

    // Ids are handed out in ascending order, so the newest node has the one before the next id.
    MBE0& node = *MBE0::findById(MBE0::getNextId() - 1);
    EXPECT_NEAR(node.getPosition().distance(centre), 2.0, 1e-9);
    SurfaceNormal found;
    ASSERT_EQ(node.getPoint().getSurfaceNormal(topoid, found), Status::Ok);
    // A unit normal pointing outwards along a radius of 2 gives a product of 2; an inward one
    // would give -2.
    EXPECT_NEAR(found.normal.dot(node.getPosition() - centre), 2.0, 1e-6);

    MBE2& stray = *node.getMBE2List().front();
    // A triangle classified on a model edge has no face to be split on, so the call must fail.
    stray.setTopoid(makeTopoid(kEdgeDimension, 1));
    EXPECT_EQ(stray.splitAtPoint(stray.getCentroid(), {}), Status::Failed);
}

TEST(TriangleSplit, IntoFourHalvesTheNeighboursButLeavesAFilledTriangle) {
    MeshRun run(box(1, 1, 1).model());
    run.buildSurface(blockOfTets(1, 1, 1));
    // Copied first, because the split replaces the triangle.
    const auto corners = MBE2::findById(0)->getMBE0s();
    SplitQuarters quarters;
    ASSERT_EQ(MBE2::findById(0)->splitIntoFour(false, false, {}, quarters), Status::Ok);
    ASSERT_TRUE(quarters.done && auditSurfaceMesh());
    // The box has 12 triangles. Cutting one into four adds 3, and halving its three neighbours
    // adds 3 more.
    EXPECT_EQ(MBE2::getCount(), 12 + 3 + 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(quarters.atCorner[i]->getMBE0(i), corners[i]);
        // A triangle of the box covers half a unit square, and a quarter of 0.5 is 0.125.
        EXPECT_NEAR(quarters.atCorner[i]->getCornerArea(), 0.125, 1e-12);
    }

    const auto [a, b, c] = quarters.middle->getMBE0s();
    // The tetrahedron is built with the first two corners swapped, so it sees the triangle from
    // the other side.
    ASSERT_NE(MBE3::init(run.volume(), {b, a, c, &run.node({0.5, 0.5, 0.5})}), nullptr);
    ASSERT_EQ(quarters.middle->splitIntoFour(false, false, {}, quarters), Status::Ok);
    // Declining is not an error: the status is still Ok, done says that nothing was split, and the
    // tetrahedron is untouched.
    EXPECT_FALSE(quarters.done);
    EXPECT_EQ(MBE3::getCount(), 1);
}

TEST(DeferredFaceRemovals, LeaveTheListsOfModelFacesAsRemovalsOneByOneWould) {
    // Splits of edges and triangles, some of them of the pieces of earlier splits: the triangles of each model face.
    const auto splitMany = [](bool deferred) {
        MeshRun run(box(1, 1, 1).model());
        run.buildSurface(blockOfTets(3, 3, 3));
        // Deferral lasts as long as this object lives, so the optional switches it on for one run
        // and off for the other.
        std::optional<DeferredFaceRemovals> removals;
        if (deferred)
            removals.emplace();
        // The ids go up to twice the initial count, so that the loop also reaches edges made by
        // its own earlier splits. Ids with no edge behind them are skipped.
        const std::int32_t firstEdges = MBE1::getNextId();
        for (std::int32_t id = 0; id < 2 * firstEdges; id += 3)
            if (MBE1* edge = MBE1::findById(id); edge && edge->faceCount() == 2)
                split(*edge, {.updateFaceLists = true});
        std::vector<std::int32_t> ids;
        for (const MBE2* triangle : MBE2::getRegistry())
            ids.push_back(triangle->getId());
        std::ranges::sort(ids);
        for (const std::size_t i : {std::size_t{0}, ids.size() / 2, ids.size() - 1}) {
            // In the deferred run this nests inside the outer object, and ending it must not upset
            // the outer one. In the other run it stands alone and covers a single split.
            const DeferredFaceRemovals inner;
            SplitQuarters quarters;
            EXPECT_EQ(MBE2::findById(ids[i])->splitIntoFour(false, true, {}, quarters), Status::Ok);
        }
        // The pending removals must be carried out before the lists are audited and read.
        removals.reset();
        EXPECT_TRUE(auditSurfaceMesh());

        std::map<Topoid, std::vector<std::int32_t>> lists;
        // Naming the key is enough to create an empty list for each model face that has triangles;
        // the loop below fills them.
        for (const MBE2* triangle : MBE2::getRegistry())
            lists[triangle->getTopoid()];
        std::size_t listed = 0;
        for (auto& [topoid, inList] : lists) {
            for (const MBE2* triangle : *findAttribute(topoid)->getMBE2List())
                inList.push_back(triangle->getId());
            listed += inList.size();
        }
        EXPECT_EQ(listed, MBE2::getCount()) << "every triangle, once";
        return lists;
    };
    // The ids are compared in list order, so deferral must leave not only the same triangles but
    // the same sequence.
    EXPECT_EQ(splitMany(true), splitMany(false));
}

TEST(SplitCheck, AcceptsOnlyAFreeEdgeOrOneWithTwoSoundTriangles) {
    struct Case {
        std::vector<Point3> apexes;
        bool acceptable;
    };
    // The edge runs from (4, 5) to (6, 5), and each apex adds a triangle on it. None at all or one
    // sound triangle on each side passes; a single triangle, a third one, or a sliver only 0.001
    // high on either side does not.
    const Case cases[] = {{{}, true},
                          {{{5, 6, 0}}, false},
                          {{{5, 6, 0}, {5, 4, 0}}, true},
                          {{{5, 6, 0}, {5, 4.999, 0}}, false},
                          {{{5, 5.001, 0}, {5, 4, 0}}, false},
                          {{{5, 6, 0}, {5, 4, 0}, {5, 7, 0}}, false}};
    const auto model = box(10, 10, 1).model();
    for (const Case& c : cases) {
        MeshRun run(model);
        const Topoid face = run.nearest(kFaceDimension, {5, 5, 0});
        MBE0 &a = run.node({4, 5, 0}, face), &b = run.node({6, 5, 0}, face);
        MBE1& edge = *MBE1::initStraight(face, a, b);
        for (const Point3& apex : c.apexes)
            ASSERT_NE(MBE2::init(face, true, {&a, &b, &run.node(apex, face)}), nullptr);
        // Starts as the opposite of the expected answer, so a call that never writes its result is
        // noticed.
        bool acceptable = !c.acceptable;
        ASSERT_EQ(edge.checkQuadFaceQuality(acceptable), Status::Ok);
        // The difference of the addresses prints the index of the case.
        EXPECT_EQ(acceptable, c.acceptable) << &c - cases;

        // An edge that belongs to a tetrahedron is outside what the check handles: it reports
        // failure and not merely an unacceptable edge.
        edge.incrementTetCount();
        EXPECT_EQ(edge.checkQuadFaceQuality(acceptable), Status::Failed);
    }
}

} // namespace
} // namespace tessara::testing
