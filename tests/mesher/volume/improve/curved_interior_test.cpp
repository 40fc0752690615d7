/*
 * Tests bendInteriorTowardBoundary on a small block of tetrahedra whose bottom edges are bent
 * inward far enough to spoil some elements. BentBlock makes the mesh, and Snapshot copies
 * positions before and after the call, so the tests can tell what moved, what stayed and whether a
 * second run gives the same result.
 */
#include "mesher/volume/improve/curved_interior.h"

#include "mesher/attributes/parameters.h"
#include "mesher/entities/jacobian_bounds.h"
#include "mesher/entities/mbe0.h"
#include "mesher/entities/mbe1.h"
#include "mesher/entities/mbe2.h"
#include "mesher/foundation/scoped_value.h"
#include "mesher/volume/improve/mid_side_repair.h"
#include "tests/support/meshes/mesh_fixtures.h"

#include <gtest/gtest.h>

namespace tessara::testing {
namespace {

using namespace mesher;

// Holds copies in registry order. Two snapshots are compared entry by entry, so they match only if
// the registries list the same entities in the same order.
struct Snapshot {
    std::vector<Point3> nodes;
    std::vector<Point3> boundaryMidSides;
    std::vector<Point3> midSides;

    static Snapshot take() {
        Snapshot snapshot;
        for (const MBE0* node : MBE0::getRegistry())
            snapshot.nodes.push_back(node->getPosition());
        for (const MBE1* edge : MBE1::getRegistry()) {
            snapshot.midSides.push_back(edge->getMidPoint());
            if (edge->isOnModelEdge())
                snapshot.boundaryMidSides.push_back(edge->getMidPoint());
        }
        return snapshot;
    }
};

/// A 2 x 2 x 2 block whose one interior node lies at (1, 1, 1), with the boundary edges of the bottom that reach
/// below it bent up into the block by `rise` of their length.
class BentBlock {
public:
    explicit BentBlock(double rise) {
        setMesherParameter(Parameter::ChordalTolerance, 1.0);
        MBE1::setLinearMode(false);
        MBE2::setLinearMode(false);
        run_.build(blockOfTets(2, 2, 2));
        // Lifts the strict check while the edges are bent, as the fixture makes bad elements on
        // purpose; the old value returns when the constructor ends.
        const ScopedValue lenient(entityModes.strictShapeCheck, false);
        for (MBE1* edge : MBE1::getRegistry()) {
            const auto [a, b] = edge->getEndPositions();
            // Keeps boundary edges in the plane z = 0 whose first end is (1, 1, 0). With a rise of
            // 0.3, an edge of length 1 gets its mid-side point at z = 0.3.
            if (!edge->isOnModelEdge() || a.z != 0.0 || b.z != 0.0 || a.distance(Point3(1, 1, 0)) > 1e-12)
                continue;
            const Point3 bent = edge->getChordMidPoint() + Vector3(0, 0, rise * edge->getChordLength());
            edge->adoptMidPoint(std::make_unique<MBPoint>(bent, MeshRun::kFace));
            edge->setStraight(false);
            EXPECT_EQ(edge->updateGeometry(), Status::Ok);
        }
        // The shape metrics follow only after all edges are bent, since a tetrahedron can have
        // several of them.
        for (MBE3* tet : MBE3::getRegistry()) {
            EXPECT_EQ(tet->updateShapeMetric(), Status::Ok);
            tets_.pushBack(tet);
        }
    }

    const PointerQueue<MBE3>& tets() const { return tets_; }
    std::int64_t countUnsound() const {
        return std::ranges::count_if(tets_, [](const MBE3* tet) { return soundMetric(*tet) == 0.0; });
    }

private:
    // Declared before the queue and so destroyed after it, which keeps the queued pointers from
    // outliving the mesh.
    MeshRun run_;
    PointerQueue<MBE3> tets_;
};

TEST(CurvedInterior, BendsTheInsideUntilEveryElementIsWithinTheLimitAndLeavesTheBoundary) {
    const BentBlock block(0.3);
    ASSERT_GT(block.countUnsound(), 0) << "the fixture needs elements over the limit";
    const Snapshot before = Snapshot::take();

    // Starts at -1 so that the 0 expected below can only come from the call.
    std::int64_t unsound = -1;
    ASSERT_EQ(bendInteriorTowardBoundary(block.tets(), unsound), Status::Ok);
    EXPECT_EQ(unsound, 0);
    EXPECT_EQ(block.countUnsound(), 0);
    const Snapshot after = Snapshot::take();
    EXPECT_EQ(after.boundaryMidSides, before.boundaryMidSides);
    EXPECT_NE(after.midSides, before.midSides) << "interior mid-side points moved";
    // Interior nodes are free to move, so only boundary nodes are compared.
    for (std::size_t i = 0; i < before.nodes.size(); ++i)
        if (MBE0::getRegistry().toVector()[i]->getPoint().isOnBoundary()) {
            EXPECT_EQ(after.nodes[i], before.nodes[i]);
        }
    for (const MBE3* tet : block.tets())
        EXPECT_LE(tetJacobianRatioBound(tet->getNodePositions(), 40.0), 40.0);
}

TEST(CurvedInterior, MovesTheSameWayEveryTimeAndNotAtAllWhereNothingIsWrong) {
    std::vector<Point3> first;
    for (int run = 0; run < 2; ++run) {
        // Each block goes out of scope before the next is built, so both rounds start from a mesh
        // of their own.
        const BentBlock block(0.3);
        std::int64_t unsound = -1;
        ASSERT_EQ(bendInteriorTowardBoundary(block.tets(), unsound), Status::Ok);
        const Snapshot after = Snapshot::take();
        if (run == 0)
            first = after.midSides;
        else
            EXPECT_EQ(after.midSides, first);
    }
    // A rise of 0 puts the mid-side points on the chord mid-points but still marks the edges as
    // not straight, and the call must leave every point exactly where it was.
    const BentBlock straight(0.0);
    const Snapshot before = Snapshot::take();
    std::int64_t unsound = -1;
    ASSERT_EQ(bendInteriorTowardBoundary(straight.tets(), unsound), Status::Ok);
    EXPECT_EQ(unsound, 0);
    EXPECT_EQ(Snapshot::take().midSides, before.midSides);
}

} // namespace
} // namespace tessara::testing
