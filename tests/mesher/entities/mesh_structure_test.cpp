/*
 * Checks that nodes, edges, triangles and tetrahedra stay consistent while they are created,
 * found, gathered, swapped, released and freed. A case opens a MeshRun, builds a small mesh in it,
 * acts on entities reached by id, by corner or through a registry, and then compares live counts,
 * audits or known volumes. Registries, counts, ids and entityModes are global to the entity
 * classes, so each case opens its own MeshRun before it builds. Links handed to an init hear of
 * every creation and can refuse it, which is how the undo paths are reached.
 */
#include "mesher/attributes/options.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/free_entities.h"
#include "mesher/entities/gather.h"
#include "mesher/entities/keep_alive.h"
#include "mesher/foundation/scoped_value.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

#include <random>

namespace tessara::testing {
namespace {

using namespace mesher;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Nodes, edges, triangles and tetrahedra in that order, so that four numbers describe a whole
// mesh.
std::array<int, 4> liveCounts() {
    return {MBE0::getCount(), MBE1::getCount(), MBE2::getCount(), MBE3::getCount()};
}

/// Fails the creation of the entity that arrives after `allowed` others, and counts those it believes to be alive.
class FailingLink final : public MBELink {
public:
    explicit FailingLink(int allowed) : allowed_(allowed) {}

    // The refused creation is counted in `alive` as well, so the count returns to 0 only if the
    // undo reports a deletion for that entity too. The && keeps deletions from using up the
    // allowance. An `allowed` of -1 starts below zero, never meets it while counting down, and so
    // refuses nothing.
    Status notify(MBE&, MBEHandle&, MBEEvent event) override {
        alive += (event == MBEEvent::Created) - (event == MBEEvent::Deleted);
        return event == MBEEvent::Created && allowed_-- == 0 ? Status::Failed : Status::Ok;
    }

    int alive = 0;

private:
    int allowed_;
};

TEST(MeshStructure, TetrahedraShareTheirEdgesAndFaces) {
    // The Euler number is 1 for a solid ball and 0 for a solid ring. The volumes are 3 * 2 * 2 =
    // 12, 3 * 3 * 1 less a hole of 1 = 8, and 4/3 * 3^3 = 36 for an octahedron that reaches 3 from
    // its centre.
    const struct {
        TetTable table;
        int euler;
        double volume;
    } cases[] = {{blockOfTets(3, 2, 2), 1, 12.0}, {ringOfTets(), 0, 8.0}, {octahedronOfTets(3), 1, 36.0}};
    for (const auto& [table, euler, volume] : cases) {
        const MeshRun run;
        run.build(table);
        EXPECT_TRUE(auditVolumeMesh());
        EXPECT_EQ(eulerNumber(), euler);
        EXPECT_NEAR(cornerVolume(), volume, 1e-12);
        EXPECT_EQ(MBE3::findById(0)->getId(), 0) << "every run numbers from 0";
    }
}

TEST(MeshStructure, TheAuditNoticesDamage) {
    // Each entry spoils one thing: a position, a count, a cross reference, a face still in use, a
    // stored metric, or the filling of the block. The last leaves a mesh that the surface audit
    // would still accept, as the next test shows, so the volume audit has to ask for more.
    const std::function<void(MBE3&)> damages[] = {
        [](MBE3& tet) {
            tet.getMBE0(0)->getPoint().forcePosition({0.1, 0, 0});
        },
        [](MBE3& tet) { tet.getMBE1(0)->incrementTetCount(); },
        [](MBE3& tet) { ASSERT_EQ(tet.getMBE1(0)->subtractMBE2Xrf(*tet.getMBE2(0)), Status::Ok); },
        [](MBE3& tet) { tet.getMBE2(0)->destroy(); },
        [](MBE3& tet) { tet.setMetric(1.0); },
        [](MBE3& tet) { ASSERT_EQ(tet.release(), Status::Ok); },
    };
    // Every damage gets a fresh run, since a mesh spoilt by one entry would fail the audit for the
    // next whatever that one did.
    for (const auto& damage : damages) {
        const MeshRun run;
        run.build(blockOfTets(1, 1, 1));
        damage(*MBE3::findById(0));
        EXPECT_FALSE(auditVolumeMesh());
    }
}

TEST(MeshStructure, ReleasingTheTetrahedraLeavesTheSurfaceAndReleasingThatLeavesNothing) {
    const MeshRun run;
    run.build(blockOfTets(3, 3, 3));
    // The copy allows shuffling, and it stays whole while release() takes entities out of the
    // registry. The fixed seed makes the order the same in every run.
    std::vector<MBE3*> tets = MBE3::getRegistry().toVector();
    std::ranges::shuffle(tets, std::mt19937(1));
    for (MBE3* tet : tets) {
        ASSERT_EQ(tet->release(), Status::Ok);
        ASSERT_TRUE(auditSurfaceMesh());
    }
    // The surface of the block has 6 * 9 squares of two triangles, so 108 faces, 108 * 3 / 2 = 162
    // edges and 4^3 - 2^3 = 56 nodes; 56 - 162 + 108 = 2, as for any closed surface without holes.
    EXPECT_THAT(liveCounts(), ElementsAre(56, 162, 108, 0));

    // A flagged edge survives the release of its last face, so the edge flags must go before the
    // faces do. The edges and nodes then vanish with the faces that used them.
    for (MBE1* edge : MBE1::getRegistry())
        edge->setOnModelEdge(false);
    for (MBE2* face : MBE2::getRegistry()) {
        face->setOnModelFace(false);
        ASSERT_EQ(face->release(), Status::Ok);
    }
    EXPECT_THAT(liveCounts(), ElementsAre(0, 0, 0, 0));
}

TEST(MeshStructure, AnyOfThreeFlagsKeepsAnEdgeAndOnlyItsMarksGo) {
    const MeshRun run;
    MBE0& end = run.node({0, 0, 0});
    MBE1& edge = *MBE1::initStraight(run.volume(), end, run.node({1, 0, 0}));
    // Release must succeed, keep the edge and clear the marks. The count is compared before the
    // marks are read, so a wrongly deleted edge is not touched.
    const auto staysOnRelease = [&] {
        end.setVisitedMark(true);
        edge.setWalkMark(true);
        return edge.release() == Status::Ok && MBE1::getCount() == 1 && !end.isVisited() && !edge.hasWalkMark();
    };
    end.setTargetValence(-3);
    edge.setOnModelEdge(true);
    ASSERT_TRUE(staysOnRelease());
    // Each flag is cleared before or after its neighbour is tried so that, at every release,
    // exactly one thing holds the edge.
    edge.setOnModelEdge(false);
    edge.setNearCrease(true);
    ASSERT_TRUE(staysOnRelease());
    edge.setNearCrease(false);
    {
        const KeepAlive<MBE1> held(std::array{&edge});
        ASSERT_TRUE(staysOnRelease());
    }
    EXPECT_EQ(end.getTargetValence(), -3);

    // The flag is lowered first, so that finding it raised afterwards can only come from this
    // release.
    MBE0::setModifiedFlag(false);
    EXPECT_EQ(edge.release(), Status::Ok);
    EXPECT_THAT(liveCounts(), ElementsAre(0, 0, 0, 0));
    EXPECT_TRUE(MBE0::wasModified());
    EXPECT_EQ(run.node({0, 0, 0}).getId(), 2) << "ids are not used again";
}

TEST(MeshStructure, TheRingOfAnEdgeTurnsRightHandedHoweverLongItIs) {
    for (const int count : {3, 5, 32, 70}) {
        const MeshRun run;
        const auto nodes = run.build(tetsAroundEdge(count));
        const MBE1& axis = *nodes[0]->findMBE1To(*nodes[1]);
        EXPECT_EQ(axis.tetCount(), count);
        EXPECT_EQ(std::ssize(nodes[0]->getMBE3List()), count);

        TetRing ring;
        ASSERT_EQ(axis.getTetRing(ring), Status::Ok);
        ASSERT_TRUE(ring.closed);
        EXPECT_EQ(std::ssize(ring.nodes), count);
        // This edge joins an end of the axis to an outer node, so its tetrahedra do not go all the
        // way round. The same `ring` is passed again, so getTetRing has to replace what the closed
        // ring left there.
        ASSERT_EQ(nodes[0]->findMBE1To(*nodes[2])->getTetRing(ring), Status::Ok);
        EXPECT_FALSE(ring.closed);
    }

    // Here the edges lie at every local index and in both directions.
    const MeshRun run;
    TetTable table = blockOfTets(3, 3, 3);
    // Turning the first three corners and reversing all four are both even permutations, so every
    // tetrahedron keeps its positive volume. For i = 1, {a, b, c, d} becomes {b, c, a, d} and then
    // {d, a, c, b}.
    for (std::size_t i = 0; i < table.tets.size(); ++i) {
        auto& corners = table.tets[i];
        std::rotate(corners.begin(), corners.begin() + i % 3, corners.begin() + 3);
        if (i % 5 < 2)
            std::ranges::reverse(corners);
    }
    run.build(table);
    for (const MBE1* edge : MBE1::getRegistry()) {
        TetRing ring;
        ASSERT_EQ(edge->getTetRing(ring), Status::Ok);
        // An edge on a model edge gives an empty ring, so the loop below has nothing to check for
        // it.
        ASSERT_EQ(std::ssize(ring.tets), edge->isOnModelEdge() ? 0 : edge->tetCount());
        const auto [a, b] = edge->getEndPositions();
        // Tetrahedron i lies between ring nodes i and i + 1, and the remainder leads the last one
        // of a closed ring back to node 0: in a ring of 3, tetrahedron 2 lies between nodes 2 and
        // 0. Positive volume with a and b first is what makes the turn right handed.
        for (std::size_t i = 0; i < ring.tets.size(); ++i) {
            const MBE0& from = *ring.nodes[i];
            const MBE0& to = *ring.nodes[(i + 1) % ring.nodes.size()];
            EXPECT_TRUE(ring.tets[i]->hasMBE0(from) && ring.tets[i]->hasMBE0(to));
            EXPECT_GT(sixTetVolume(a, b, from.getPosition(), to.getPosition()), 0.0);
        }
    }
}

TEST(MeshStructure, ARefusedTetrahedronLeavesTheMeshAsItWas) {
    const MeshRun run;
    const auto n = run.build(octahedronOfTets(1));
    const std::array<MBE0*, 4> refused[] = {{n[0], n[1], n[3], &run.node({0.1, 0.1, 0.5})}, // the side is taken
                                            {n[1], n[3], n[5], &run.node({1, 1, 1})}, // the outer side may not grow
                                            {n[1], n[2], n[3], &run.node({1, 1, 0})}, // flat
                                            {n[1], n[2], n[3], &run.node({0.2, 0.2, 3.0})}}; // inverted
    // Taken after the four extra nodes were made, so it includes them: a refused init must not
    // release the corners it was given.
    const auto before = liveCounts();
    for (const auto& corners : refused) {
        EXPECT_EQ(MBE3::init(run.volume(), corners), nullptr);
        EXPECT_EQ(liveCounts(), before);
        EXPECT_TRUE(auditMesh());
    }

    // Only the shape check stood against the flat corners. Without it they make a tetrahedron
    // whose metric is exactly 0.
    const ScopedValue lenient(entityModes.strictShapeCheck, false);
    const MBE3* flat = MBE3::init(run.volume(), refused[2]);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->getMetric(), 0.0);
}

TEST(MeshStructure, ALinkThatFailsAtAnyPointUndoesTheWholeInit) {
    const MeshRun run;
    const std::array corners{&run.node({0, 0, 0}), &run.node({1, 0, 0}), &run.node({0, 1, 0}), &run.node({0, 0, 1})};
    // A tetrahedron on bare nodes creates 6 edges, 4 faces and itself. Letting 0 to 10 creations
    // pass makes each of the 11 fail once, and the four nodes must outlive every attempt because
    // the next one uses them again.
    for (int allowed = 0; allowed < 6 + 4 + 1; ++allowed) {
        FailingLink link(allowed);
        const LinkSets links{.edges = {&link}, .faces = {&link}, .tets = {&link}};
        EXPECT_EQ(MBE3::init(run.volume(), corners, links), nullptr);
        EXPECT_EQ(link.alive, 0);
        EXPECT_THAT(liveCounts(), ElementsAre(4, 0, 0, 0));
        EXPECT_TRUE(auditMesh());
    }
    // A triangle creates 3 edges and itself, so four failures cover it.
    for (int allowed = 0; allowed < 3 + 1; ++allowed) {
        FailingLink link(allowed);
        const LinkSets links{.edges = {&link}, .faces = {&link}};
        EXPECT_EQ(MBE2::init(run.volume(), true, {corners[0], corners[1], corners[2]}, links), nullptr);
        EXPECT_EQ(link.alive, 0);
        EXPECT_TRUE(auditMesh());
    }
    // This face has no attribute to project on.
    EXPECT_EQ(MBE2::init(MeshRun::kFace, false, {corners[0], corners[1], corners[2]}), nullptr);
    FailingLink link(0);
    EXPECT_EQ(MBE0::init(std::make_unique<MBPoint>(), {&link}), nullptr);
    EXPECT_THAT(liveCounts(), ElementsAre(4, 0, 0, 0));
}

TEST(MeshStructure, TrianglesAreFoundByTheirCornersAndEdgesWithTheirOrientation) {
    const MeshRun run;
    MBE0 &a = run.node({0, 0, 0}), &b = run.node({1, 0, 0}), &c = run.node({0, 1, 0}), &d = run.node({1, 1, 0});
    // The two triangles share the edge between b and c and run along it in opposite directions, b
    // to c here and c to b in the next, as neighbours of one orientation must.
    MBE2* abc = MBE2::init(MeshRun::kFace, true, {&b, &c, &a});
    MBE2* cbd = MBE2::init(MeshRun::kFace, true, {&c, &b, &d});
    const auto find = [](const MBE0& p, const MBE0& q, const MBE0& r) {
        MBE2* face = nullptr;
        EXPECT_EQ(findMBE2ByMBE0s(p, q, r, face), Status::Ok);
        return face;
    };
    EXPECT_EQ(find(b, a, c), abc);
    EXPECT_EQ(find(a, b, d), nullptr);
    // From a the neighbour lies across the opposite side, bc. From b there is none, because no
    // other triangle uses the side ca.
    EXPECT_EQ(abc->getNeighbourAfterMBE0(a), cbd);
    EXPECT_EQ(abc->getNeighbourAfterMBE0(b), nullptr);
    EXPECT_EQ(abc->findNearMBE2WithMBE0(d), cbd);

    std::array<OrientedEdge, 3> edges = cbd->getOrientedEdges();
    EXPECT_TRUE(findMBE2ByMBE1s(edges).consistent);
    // Only the senses are flipped while the order stays, so the edges still name the face but no
    // longer run head to tail.
    for (OrientedEdge& along : edges)
        along.sense = !along.sense;
    EXPECT_EQ(findMBE2ByMBE1s(edges).face, cbd);
    EXPECT_FALSE(findMBE2ByMBE1s(edges).consistent);
    EXPECT_EQ(MBE2::initFromMBE1s(MeshRun::kFace, true, edges), nullptr) << "reversed edges must come in reverse order";

    // This has the corners of abc in the opposite cycle. While abc was alone either cycle found
    // it; from now on the cycle asked for decides between the two.
    MBE2* twin = MBE2::init(MeshRun::kFace, true, {&a, &c, &b});
    EXPECT_EQ(find(a, b, c), abc);
    EXPECT_EQ(find(b, a, c), twin);

    // A second edge between a and b makes the pair ambiguous. Lookups by corners then give up
    // instead of choosing one, and the refused triangle must not leave behind the edge from d to a
    // that it would have needed.
    ASSERT_NE(MBE1::initStraight(MeshRun::kFace, b, a), nullptr);
    MBE2* found = nullptr;
    EXPECT_EQ(a.findMBE1To(b), nullptr);
    EXPECT_EQ(findMBE2ByMBE0s(a, b, c, found), Status::Failed);
    EXPECT_EQ(MBE2::init(MeshRun::kFace, true, {&d, &a, &b}), nullptr);
    EXPECT_EQ(d.findMBE1To(a), nullptr);
}

TEST(MeshStructure, BoundaryTrianglesKnowTheirCommonTetrahedronAndApex) {
    const MeshRun run;
    run.build({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2, 3}}});
    MBE3& tet = *MBE3::findById(0);
    EXPECT_EQ(tet.getMBE2(0)->getCommonMBE3(*tet.getMBE2(1)), &tet) << "both have it on side 1, and nothing on side 0";
    EXPECT_THAT(tet.getMBE2(0)->getApexMBE0s(), ElementsAre(nullptr, tet.getMBE0(3)));
    EXPECT_THAT(tet.getMBE2(0)->gatherMBE3sOfPair(*tet.getMBE2(1)), ElementsAre(&tet));
}

TEST(MeshStructure, GatheringGivesLowerEntitiesOnceByIdAndTheSetItselfAsItCame) {
    const MeshRun run;
    run.build(blockOfTets(4, 4, 4));
    // Pushing at the front reverses the order of the ids, which tells a set returned as it came
    // from one sorted by id.
    PointerQueue<MBE3> queue;
    for (MBE3* tet : MBE3::getRegistry())
        queue.pushFront(tet);

    const EntityClosure all = gatherClosure(queue, kGatherNodes | kGatherEdges | kGatherFaces | kGatherTets);
    EXPECT_THAT(all.nodes, ElementsAreArray(MBE0::getRegistry().toVector()));
    EXPECT_THAT(all.edges, ElementsAreArray(MBE1::getRegistry().toVector()));
    EXPECT_THAT(all.faces, ElementsAreArray(MBE2::getRegistry().toVector()));
    EXPECT_THAT(all.tets, ElementsAreArray(queue.begin(), queue.end()));
    EXPECT_TRUE(gatherClosure(queue, kGatherNodes).faces.empty());

    const MBE3& tet = *queue.front();
    EXPECT_THAT(gatherMBE1sOfMBE2List(tet.getMBE2s()), ::testing::UnorderedElementsAreArray(tet.getMBE1s()));
    EXPECT_THAT(gatherMBE0sOfMBE1List(tet.getMBE1s()), ElementsAreArray(collectEndNodes(tet.getMBE1s())));
}

TEST(MeshStructure, TwoFlatTetrahedraSwapToThreeButTwoTallOnesStay) {
    for (const auto& [halfHeight, tetsAfter] : {std::pair{0.2, 3}, std::pair{1.4, 2}}) {
        const MeshRun run;
        TetTable table = tetsAroundEdge(3, halfHeight);
        // Only the nodes of the fixture are kept: 0 and 1 are the ends of the axis, 2, 3 and 4 the
        // triangle around it. Two tetrahedra now share that triangle, and the second lists it
        // backwards so that both have positive volume.
        table.tets = {{2, 3, 4, 1}, {4, 3, 2, 0}};
        const auto nodes = run.build(table);
        const double volume = cornerVolume();
        MBE2* middle = nullptr;
        ASSERT_EQ(findMBE2ByMBE0s(*nodes[2], *nodes[3], *nodes[4], middle), Status::Ok);

        // A swap that would not improve the shapes also returns Ok and leaves the mesh alone, so
        // only the count tells the two cases apart.
        ASSERT_EQ(middle->swapTwoToThree(run.volume(), TetQualityMode::Element, {}), Status::Ok);
        EXPECT_EQ(MBE3::getCount(), tetsAfter);
        EXPECT_TRUE(auditVolumeMesh());
        EXPECT_NEAR(cornerVolume(), volume, 1e-12);
    }
}

TEST(MeshStructure, BulkDeletionKeepsCountsTrueAndEmptiesTheVertices) {
    const MeshRun run(box(2, 2, 2).model());
    const auto nodes = run.build(blockOfTets(2, 2, 2));
    // The attribute is looked up before the deletion, since nodes[0] is gone after it. It must not
    // go on pointing at the deleted node.
    const MeshAttData& vertex = *findAttribute(nodes[0]->getPoint().getPrimeTopoid());
    ASSERT_EQ(vertex.getMBE0(), nodes[0]);
    const auto tets = PointerList<MBE3>::from(MBE3::getRegistry().toVector());
    // This edge belongs to no tetrahedron in the list, so it and its two nodes are what must
    // remain.
    MBE1* apart = MBE1::initStraight(run.volume(), run.node({5, 0, 0}), run.node({6, 0, 0}));

    deleteMBE3sAndClosure(tets);
    EXPECT_THAT(liveCounts(), ElementsAre(2, 1, 0, 0));
    EXPECT_THAT(MBE1::getRegistry().toVector(), ElementsAre(apart));
    EXPECT_EQ(vertex.getMBE0(), nullptr);
}

TEST(MeshStructure, FreeingEverythingIsSilentAndSurvivesABrokenMesh) {
    const MeshRun run;
    FailingLink link(-1);
    run.build(blockOfTets(2, 2, 2), {.tets = {&link}});
    // The mesh is broken on purpose: two edges go, one of them named twice, then the face count is
    // falsified and notification is switched off.
    deleteMBE1sAndNodes({MBE1::findById(0), MBE1::findById(1), MBE1::findById(0)});
    MBE2::setCount(0);
    MBE::disableNotify();

    freeAllEntities();
    EXPECT_THAT(liveCounts(), ElementsAre(0, 0, 0, 0));
    EXPECT_TRUE(MBE2::getRegistry().empty());
    // The 2 * 2 * 2 cubes hold 6 tetrahedra each, and none of the 48 was reported as deleted.
    // Notification is on again afterwards although it was off on entry.
    EXPECT_EQ(link.alive, 48);
    EXPECT_TRUE(entityModes.notify);
}

TEST(MeshStructure, AMeshTakesLessThanOneAndAHalfKilobytesATetrahedron) {
    // A large mesh has about 2 triangles, 1.2 edges and 0.2 nodes for each tetrahedron; a small one has more.
    const MeshRun run;
    // This block has 6 * 512 = 3072 tetrahedra, 9^3 = 729 nodes, 6528 triangles and 4184 edges, or
    // about 0.24 nodes, 1.36 edges and 2.1 triangles for each tetrahedron.
    run.build(blockOfTets(8, 8, 8));
    const std::size_t bytes = MBE0::getCount() * (sizeof(MBE0) + sizeof(MBPoint) + sizeof(GeomPoint)) +
                              MBE1::getCount() * sizeof(MBE1) + MBE2::getCount() * sizeof(MBE2) +
                              MBE3::getCount() * sizeof(MBE3);
    EXPECT_LT(bytes / MBE3::getCount(), 1200u) << "the rest is for registries and long lists";
}

} // namespace
} // namespace tessara::testing
