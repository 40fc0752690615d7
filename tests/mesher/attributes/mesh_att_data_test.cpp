/*
 * Exercises the table that owns attribute records by topology id, the records themselves, and the
 * geometry copies taken from them. The table test keeps raw pointers beside the owning
 * unique_ptrs, so that results can be compared by identity after ownership has moved. The merge
 * and geometry tests reach their records through an AttachedBody, which has to live as long as
 * those records are used.
 */
#include "mesher/attributes/mb_point.h"
#include "mesher/attributes/mesh_att_table.h"
#include "mesher/geometry/curve.h"
#include "mesher/geometry/surface.h"
#include "tests/support/attached_body.h"
#include "tests/support/solids/solids.h"

#include <gtest/gtest.h>

namespace tessara::mesher {
namespace {

using namespace tessara::testing;

TEST(MeshAttTable, KeepsDenseAndHugeNumbersApartAndInOrder) {
    const Topoid ids[] = {makeTopoid(0, 2), makeTopoid(0, 0x3FFFFFFF), makeTopoid(2, 2), makeTopoid(3, 1)};
    MeshAttTable table;
    std::vector<MeshAttData*> records(4);
    // The records go in out of order, yet all() has to list them by dimension and then by number,
    // which is the order of ids.
    for (const int i : {3, 1, 0, 2}) {
        auto record = std::make_unique<MeshAttData>();
        records[i] = record.get();
        ASSERT_TRUE(table.insert(ids[i], std::move(record)));
    }
    EXPECT_EQ(table.all(), records);
    EXPECT_FALSE(table.contains(makeTopoid(1, 2)) || table.contains(makeTopoid(2, 1)));

    // A refused insert must leave the record with the caller: second is still set and goes on into
    // replace, which hands back the record it displaced.
    auto second = std::make_unique<MeshAttData>();
    EXPECT_FALSE(table.insert(ids[1], std::move(second)));
    ASSERT_TRUE(second);
    EXPECT_EQ(table.replace(ids[1], std::move(second)).get(), records[1]);
    EXPECT_EQ(table.remove(ids[2]).get(), records[2]);
    EXPECT_EQ(table.clear().size(), 3u);
    EXPECT_FALSE(table.contains(ids[0]) || table.contains(ids[1]));
}

TEST(MeshAttData, TakesItsMeshOnlyOnce) {
    MeshAttData face;
    EXPECT_EQ(face.getMBE2List(), nullptr);
    EXPECT_EQ(face.setMBE2List(), Status::Ok);
    EXPECT_EQ(face.setMBE2List(), Status::Failed);
    EXPECT_NE(face.getMBE2List(), nullptr);
    EXPECT_EQ(face.getMBE1List(), nullptr);
}

TEST(MeshAttData, MergingKeepsRelativeDirectionsThroughAnyChain) {
    const AttachedBody body(box(1, 1, 1).model());
    const auto edge = [](std::uint32_t number) { return findAttribute(makeTopoid(kEdgeDimension, number)); };
    const auto opposite = [](MeshAttData* a, MeshAttData* b) {
        return a->resolveMaster().reversed != b->resolveMaster().reversed;
    };
    // Taking 1 as reference, 2 runs against it; 4 runs with 2 and against 3, so 3 runs with 1. The
    // last merge claims the opposite for 3 and 1 and changes nothing, because the two already
    // share a master.
    edge(1)->merge(*edge(2), true);
    edge(3)->merge(*edge(4), true);
    edge(2)->merge(*edge(4), false);
    edge(3)->merge(*edge(1), true); // already one
    EXPECT_TRUE(opposite(edge(1), edge(2)));
    EXPECT_TRUE(opposite(edge(3), edge(4)));
    EXPECT_FALSE(opposite(edge(2), edge(4)));
    // Edge 4 keeps 3 as its direct master and reaches 1 through it, while the children of 1 count
    // 2, 3 and 4.
    EXPECT_EQ(edge(4)->getMaster(), edge(3));
    EXPECT_EQ(&edge(4)->resolved(), edge(1));
    EXPECT_EQ(edge(1)->children().size(), 3);
    EXPECT_GT(edge(4)->getResolvedUsingEntities().size(), edge(4)->getUsingEntities().size());

    MeshAttData& face = *edge(4)->getUsingEntities()[0].attribute;
    edge(1)->setSuppressed(true);
    EXPECT_TRUE(edge(4)->isSuppressed());
    EXPECT_LT(face.getResolvedBoundingEntities().size(), face.getBoundingEntities().size());
}

TEST(Geom, CopiesHoldTheWholeGeometryAndOutliveTheirSource) {
    const auto model = tube(3, 2, 4).askew().model();
    Geom surface, curve;
    Point3 onSurface, onCurve;
    Vector3 normal;
    {
        const AttachedBody body(model);
        const MeshAttData& bore = body.faceAt(askewPoint({2, 0, 2}));
        const MeshAttData& rim = body.edgeAt(askewPoint({3, 0, 4}));
        ASSERT_EQ(bore.surface()->evaluateNormal({0.5, -1}, onSurface, normal), Status::Ok);
        ASSERT_EQ(rim.curve()->evaluate(1.0, onCurve), Status::Ok);
        // The same Geom holds first a point and then a surface, so the second assignment also has
        // to drop the point.
        surface = body.vertexAt({}).geom();
        EXPECT_EQ(*surface.pointPosition(), body.vertexAt({}).point()->position());
        surface = bore.geom();
        curve = Geom(rim.geom());
    }
    EXPECT_FALSE(surface.isPoint());
    // The body is gone by now, so evaluating the copies at the same parameters shows that they
    // need nothing of it.
    Point3 point;
    Vector3 copiedNormal;
    ASSERT_EQ(surface.getSurface()->evaluateNormal({0.5, -1}, point, copiedNormal), Status::Ok);
    EXPECT_EQ(point, onSurface);
    EXPECT_EQ(copiedNormal, normal);
    ASSERT_EQ(curve.getCurve()->evaluate(1.0, point), Status::Ok);
    EXPECT_EQ(point, onCurve);

    EXPECT_EQ(curve.setCurve(nullptr), Status::Failed);
    EXPECT_TRUE((curve = Geom()).isNone());
}

} // namespace
} // namespace tessara::mesher
