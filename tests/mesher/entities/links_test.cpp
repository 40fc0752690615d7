/*
 * Exercises the links that carry events from mesh entities to queues and spatial bins. A test
 * wraps its containers in links and attaches these to entities; creation, release, movement and
 * explicit events must then keep the containers in step. The outcome is compared with the registry
 * or with bins filled afresh. Mesher options and the notify switch are not tied to one entity, so
 * their place among the steps matters.
 */
#include "mesher/attributes/options.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/bin_links.h"
#include "mesher/entities/queue_links.h"
#include "mesher/foundation/scoped_value.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"

#include <gmock/gmock.h>

#include <random>

namespace tessara::testing {
namespace {

using namespace mesher;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// Every call gives the same grid, so two sets of bins can be compared one by one. The check is an
// EXPECT because ASSERT cannot be used in a function that returns a value.
template <class Item>
BinsXYZ<Item> makeBins() {
    BinsXYZ<Item> bins;
    EXPECT_EQ(bins.init(Box::fromPoints({{0, 0, 0}, {3, 3, 3}}), GenBinsXYZ::kThreeDimensions, 0.4), Status::Ok);
    return bins;
}

/// Whether every bin holds what it would after entering just these entities afresh.
template <class Entity>
bool equalsRebuild(const BinsXYZ<Entity>& bins, const auto& entities) {
    // Filled from the boxes as they are now, so an entity that moved without its bins hearing of
    // it shows up as a difference, as does one left over or entered twice.
    BinsXYZ<Entity> fresh = makeBins<Entity>();
    for (Entity* entity : entities)
        EXPECT_EQ(fresh.addToBoxBins(entity->getBox(), entity), Status::Ok);
    for (int bin = 0; bin < bins.totalBins(); ++bin)
        if (!std::ranges::equal(bins.binList(bin), fresh.binList(bin)))
            return false;
    return true;
}

void send(MBE* entity, MBEEvent event) {
    ASSERT_EQ(entity->notify(event), Status::Ok);
}

class EntityLinks : public ::testing::Test {
protected:
    /// A corner of a unit cube, squashed to `height`, apart from all other entities. Six times its volume is `height`.
    MBE3* looseTet(const Links& links, double height = 1.0) {
        return MBE3::init(run.volume(),
                          {&run.node({0, 0, 0}), &run.node({1, 0, 0}), &run.node({0, 1, 0}), &run.node({0, 0, height})},
                          {.tets = links});
    }

    MeshRun run;
};

TEST_F(EntityLinks, FollowTheFrontWhileTetrahedraComeAndGo) {
    PointerQueue<MBE2> front;
    PointerQueue<MBE3> elements;
    auto frontBins = makeBins<MBE2>();
    auto elementBins = makeBins<MBE3>();
    MBE2ToFaceQueue toFront(front);
    MBE2ToExterMBE2Bin toFrontBins(frontBins);
    MBE3ToElemQueue toElements(elements);
    MBE3ToMBE3Cent toElementBins(elementBins);
    const LinkSets links{.faces = {&toFront, &toFrontBins}, .tets = {&toElements, &toElementBins}};

    const TetTable table = blockOfTets(3, 3, 3);
    std::vector<MBE0*> n = run.buildSurface(table);
    for (std::size_t i = 0; i < n.size(); ++i)
        if (!n[i]) {
            // The tether keeps an inner node alive while it has no tetrahedron.
            n[i] = &run.node(table.points[i]);
            MBE1::initStraight(run.volume(), *n[i], run.node({9, 9, 9}))->setDeletable(false);
        }
    // The surface was built without links, so its triangles are linked by hand and then sent the
    // Created event, which enters them in the queue and the bins.
    for (MBE2* face : MBE2::getRegistry()) {
        face->setLinks(links.faces);
        send(face, MBEEvent::Created);
    }

    std::vector<MBE3*> built(table.tets.size());
    // The fixed seed repeats the same sequence in every run. Each step toggles one tetrahedron: it
    // is released if present and built if not.
    std::mt19937 random(3);
    for (int step = 0; step < 1500; ++step) {
        const std::size_t i = random() % built.size();
        const auto [a, b, c, d] = table.tets[i];
        if (built[i])
            ASSERT_EQ(std::exchange(built[i], nullptr)->release(), Status::Ok);
        else
            ASSERT_TRUE(built[i] = MBE3::init(run.volume(), {n[a], n[b], n[c], n[d]}, links));
        // Whole containers are compared at steps 0, 100 and so on up to 1400 only, 15 times in
        // all.
        if (step % 100 != 0)
            continue;
        std::vector<MBE2*> open = MBE2::getRegistry().toVector();
        std::erase_if(open, [](const MBE2* face) { return !face->canTakeMBE3(); });
        ASSERT_TRUE(auditSurfaceMesh());
        ASSERT_THAT(front, UnorderedElementsAreArray(open));
        ASSERT_THAT(elements, UnorderedElementsAreArray(MBE3::getRegistry().toVector()));
        ASSERT_TRUE(equalsRebuild(frontBins, open));
        ASSERT_TRUE(equalsRebuild(elementBins, elements));
    }
}

TEST_F(EntityLinks, BoxBinsFollowANodeThatMoves) {
    auto edgeBins = makeBins<MBE1>();
    auto tetBins = makeBins<MBE3>();
    MBE1ToExterMBE1Bin toEdgeBins(edgeBins);
    MBE3ToMBE3Cent toTetBins(tetBins);
    MBE0& centre = *run.build(blockOfTets(2, 2, 2), {.edges = {&toEdgeBins}, .tets = {&toTetBins}})[13];
    // The move distorts the tetrahedra around the centre, so the strict check is off until the end
    // of the test, and the audit below does not ask for positive volumes.
    const ScopedValue lenient(entityModes.strictShapeCheck, false);

    centre.getPoint().setPosition({1.6, 1.5, 1.4});
    // Only the edges are updated here. Their updates have to reach the bins of the edges and also
    // those of the tetrahedra, which get no call of their own.
    for (MBE1* edge : centre.getMBE1List())
        ASSERT_EQ(edge->updateGeometry(), Status::Ok);
    std::vector<MBE1*> inner = MBE1::getRegistry().toVector();
    std::erase_if(inner, [](const MBE1* edge) { return edge->isOnModelEdge(); });
    EXPECT_TRUE(equalsRebuild(edgeBins, inner));
    EXPECT_TRUE(equalsRebuild(tetBins, MBE3::getRegistry()));
    EXPECT_TRUE(auditVolumeMesh({.positiveTets = false}));
}

TEST_F(EntityLinks, TrianglesMoveTheEdgeFrontOnlyInSurfaceMode) {
    PointerQueue<MBE1> front;
    MBE1ToEdgeQueue toFront(front);
    const LinkSets links{.edges = {&toFront}};
    const std::array n{&run.node({0, 0, 0}), &run.node({1, 0, 0}), &run.node({1, 1, 0}), &run.node({0, 1, 0})};
    std::array<MBE1*, 4> side;
    for (int i = 0; i < 4; ++i) {
        // Every second edge runs against the loop round the square. It is open on side 1 instead
        // of 0, so that all four are open towards the inside whatever their direction.
        const bool forward = i % 2 == 0;
        MBE0 &from = *n[i], &to = *n[(i + 1) % 4];
        side[i] = MBE1::initStraight(MeshRun::kFace, forward ? from : to, forward ? to : from, links.edges);
        side[i]->setSideOpen(forward ? 0 : 1, true);
        side[i]->setDeletable(false);
    }
    MBE2* first = MBE2::init(MeshRun::kFace, true, {n[0], n[1], n[2]});
    EXPECT_THAT(front, ::testing::ElementsAreArray(side));
    ASSERT_EQ(first->release(), Status::Ok);

    setMesherOption(Option::SurfaceMode, true);
    first = MBE2::init(MeshRun::kFace, true, {n[0], n[1], n[2]}, links);
    MBE1* diagonal = n[0]->findMBE1To(*n[2]);
    send(diagonal, MBEEvent::MoveToFront);
    // The triangle closed sides 0 and 1 and opened the diagonal, which MoveToFront then put ahead
    // of the two sides left.
    EXPECT_THAT(front, ElementsAre(diagonal, side[2], side[3]));
    ASSERT_TRUE(MBE2::init(MeshRun::kFace, true, {n[0], n[2], n[3]}, links));
    EXPECT_THAT(front, IsEmpty());

    ASSERT_EQ(first->release(), Status::Ok);
    EXPECT_THAT(front, ElementsAre(side[0], side[1], diagonal));
    for (MBE1* edge : MBE1::getRegistry())
        EXPECT_EQ(edge->isOnFront(), front.toList().holds(edge));
}

TEST_F(EntityLinks, TheFaceQueueIgnoresSidesWhileTheVolumeIsImproved) {
    PointerQueue<MBE2> queue;
    MBE2ToFaceQueue link(queue);
    setMesherOption(Option::ImprovingVolume, true);
    run.build(tetsAroundEdge(4), {.faces = {&link}});
    EXPECT_EQ(queue.size(), 4);
}

TEST_F(EntityLinks, EachQueueHearsItsOwnEvents) {
    PointerQueue<MBE3> all, poor, bad;
    MBE3ToElemQueue toAll(all);
    MBE3ToElemImpQueue toPoor(poor);
    MBE3ToBadTetQueue toBad(bad), withoutTarget;
    const Links links{&toAll, &toPoor, &toBad, &withoutTarget};
    MBE3* good = looseTet(links);
    MBE3* flat = looseTet(links, 0.01);
    send(flat, MBEEvent::Requeue);
    send(good, MBEEvent::QueueForImprovement);
    EXPECT_THAT(all, ElementsAre(good, flat));
    EXPECT_THAT(poor, ElementsAre(flat));
    EXPECT_THAT(bad, IsEmpty());

    // popBack removes the entry without the link taking part. ForgetHandle comes before the
    // release, so that the link does not try to take out an entry already gone. The empty setLinks
    // must not disturb this.
    all.popBack();
    send(flat, MBEEvent::ForgetHandle);
    flat->setLinks({});
    ASSERT_EQ(flat->release(), Status::Ok);
    EXPECT_THAT(all, ElementsAre(good));
    EXPECT_THAT(poor, IsEmpty());

    const ScopedValue lenient(entityModes.strictGrowthCheck, false);
    // Growth on that side of the triangle is forbidden, yet with the strict check off the next
    // tetrahedron is built and lands in bad. Two of its corners are exchanged because the fourth
    // lies below, which keeps its volume positive.
    good->getMBE2(0)->setGrowOnSide(1, false);
    const auto n = good->getMBE0s();
    MBE3* outside = MBE3::init(run.volume(), {n[0], n[2], n[1], &run.node({0, 0, -1})}, {.tets = links});
    EXPECT_THAT(bad, ElementsAre(outside));

    MBE::disableNotify();
    looseTet(links);
    EXPECT_THAT(all, ElementsAre(good, outside));
    MBE::enableNotify();

    // A cleared entity hears nothing, and can be linked afresh.
    PointerQueue<MBE3> again;
    MBE3ToElemQueue toAgain(again);
    outside->clearLinks();
    EXPECT_EQ(outside->linkCount(), 0);
    send(outside, MBEEvent::Deleted);
    EXPECT_THAT(all, ElementsAre(good, outside));
    outside->setLinks({&toAgain});
    send(outside, MBEEvent::Requeue);
    EXPECT_THAT(again, ElementsAre(outside));
    outside->clearLinks();
}

TEST_F(EntityLinks, CandidatePointsGoToNodesComeBackAndAreSwallowed) {
    auto candidates = makeBins<MBPoint>();
    auto nodeBins = makeBins<MBE0>();
    PointerQueue<MBE0> nodes;
    MBE0ToInterPointBin nodeToCandidates(candidates);
    MBE0ToPointBin toNodeBins(nodeBins);
    MBE0ToNodeQueue toNodes(nodes);
    MBE3ToInterPointBin tetToCandidates(candidates);
    const auto offer = [&](const Point3& position) {
        auto* point = new MBPoint(position, run.volume());
        EXPECT_EQ(candidates.addToBin(position, point), Status::Ok);
        return point;
    };
    offer({0.9, 0.9, 0.9});
    MBPoint* nearby = offer({1.15, 0.5, 0.5});
    MBPoint* distant = offer({2, 2, 2});

    // The node takes ownership of the point, which leaves the candidates: 3 - 1 = 2. On release
    // the same point goes back, as its address is found among those left at the end.
    MBE0* node = MBE0::init(std::unique_ptr<MBPoint>(distant), {&nodeToCandidates, &toNodeBins, &toNodes});
    EXPECT_THAT((std::array{candidates.binCount(), nodeBins.binCount(), nodes.size()}), ElementsAre(2, 1, 1));
    ASSERT_EQ(node->release(), Status::Ok);
    EXPECT_THAT((std::array{candidates.binCount(), nodeBins.binCount(), nodes.size()}), ElementsAre(3, 0, 0));

    // The point (0.9, 0.9, 0.9) lies outside the tetrahedron, as its coordinates add up to 2.7 >
    // 1, but within its box, and is swallowed. The one at x = 1.15 is beyond the box and stays.
    ASSERT_TRUE(looseTet({&tetToCandidates}));
    PointerList<MBPoint> left;
    ASSERT_EQ(candidates.itemsInBoxF(candidates.bounds(), left), Status::Ok);
    EXPECT_THAT(left, UnorderedElementsAre(nearby, distant));
    left.freeItems();
}

TEST_F(EntityLinks, AFillReportsItsVolumeAndFailsOnlyAfterElevenSlowTenths) {
    static std::int64_t now;
    static int percent;
    runState().progress = [](int reported, const char*) { return (percent = reported, 0); };
    PointerQueue<MBE3> queue;
    MBE3ToElemQueue link;
    link.setTargetWithVolume(queue, 8.0, [] { return now; });

    // The height counts as six times the volume: 3 of 8 is 37.5 percent, reported as 37. The
    // release takes the 3 off again, so the next tetrahedron gives 10 / 8 = 125 percent and not
    // 162.
    ASSERT_EQ(looseTet({&link}, 3.0)->release(), Status::Ok);
    EXPECT_EQ(percent, 37);
    ASSERT_TRUE(looseTet({&link}, 10.0)) << "an overrun alone is no failure";
    EXPECT_EQ(percent, 125);
    EXPECT_FALSE(runState().cancelFlag);

    // Steps of 5 bring the clock to 105 in 21 rounds, and all succeed. The step after them reaches
    // 110 and the tetrahedron is refused. It counts nowhere: the volume stays at 10 + 21 = 31 and
    // the queue at 1 + 21 = 22.
    for (int halfCheck = 1; halfCheck < 22; ++halfCheck) {
        now += 5;
        ASSERT_TRUE(looseTet({&link})) << halfCheck;
    }
    now += 5;
    EXPECT_FALSE(looseTet({&link}));
    EXPECT_EQ(link.getRunningVolume(), 31.0);
    EXPECT_EQ(queue.size(), 22);
}

} // namespace
} // namespace tessara::testing
