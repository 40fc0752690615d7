/*
 * Checks the queries that walk from a cell down to its edges and vertices and judge how those
 * join. The fixture builds one face on a fake host; the tests query it or lists of its edges, and
 * add cells where a case needs them. Cells are told apart by address, so vertices made at the same
 * point still count as different corners.
 */
#include "mesher/geometry/cell_queries.h"

#include "tests/support/fake_host.h"

#include <gtest/gtest.h>

namespace tessara::mesher {
namespace {

using testing::FakeEntity;

/// A square with corners 0 to 3 in loop order, whose side 2 runs against the loop, and with a round hole.
class CellQueries : public ::testing::Test {
protected:
    CellQueries() {
        for (FakeEntity*& made : corner)
            made = &host.vertex({});
        side = {&edge(0, 1), &edge(1, 2), &edge(3, 2), &edge(3, 0)};
        hole.use(holeVertex);
        face.use(*side[2], false).use(*side[0]).use(hole, false).use(*side[1]).use(*side[3]);
    }
    FakeEntity& edge(int from, int to) {
        return host.entity(kEdgeDimension, GeomType::Line).use(*corner[from]).use(*corner[to]);
    }

    // Has to stay ahead of holeVertex, hole and face: members are initialised in order of
    // declaration, and those three are made from it.
    testing::FakeHost host;
    std::array<FakeEntity*, 4> corner{};
    std::array<FakeEntity*, 4> side{};
    FakeEntity& holeVertex = host.vertex({});
    FakeEntity& hole = host.entity(kEdgeDimension, GeomType::Circle);
    FakeEntity& face = host.entity(kFaceDimension, GeomType::Plane);
};

TEST_F(CellQueries, ClosureIsDepthFirstWithoutRepeatsAndAccumulates) {
    // Side 2 is used first, so its vertices lead, in the edge's own order 3, 2 although the face
    // uses it reversed.
    EXPECT_EQ(cellClosure(face, kVertexDimension), (CellList{corner[3], corner[2], corner[0], corner[1], &holeVertex}));

    FakeEntity& apex = host.vertex({});
    face.use(apex).use(*side[0], false);
    CellList edges{side[1]};
    cellClosure(face, kEdgeDimension, edges);
    EXPECT_EQ(edges, (CellList{side[1], side[2], side[0], &hole, side[3]}));
    EXPECT_EQ(cellClosure(face, kVertexDimension).back(), &apex);
}

TEST_F(CellQueries, EdgesAreConnectedOnlyThroughEdgesOfTheSet) {
    EXPECT_TRUE(cellsConnected(CellList{side[0], side[2], side[1], side[3]}, kEdgeDimension));
    EXPECT_FALSE(cellsConnected(CellList{side[0], side[2]}, kEdgeDimension));
    EXPECT_FALSE(cellsConnected(cellClosure(face, kEdgeDimension), kEdgeDimension));
    // A closed edge alone shares no vertex with another edge, and the answer for it is false.
    EXPECT_FALSE(cellsConnected(CellList{&hole}, kEdgeDimension));
}

TEST_F(CellQueries, EdgeALeavesEachCornerAndEdgeBArrives) {
    const CellList edges = cellClosure(face, kEdgeDimension);
    for (int i = 0; i < 4; ++i) {
        const std::optional<LoopNeighbours> found = loopNeighboursAtVertex(face, edges, *corner[i]);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->edgeA, side[i]);
        EXPECT_EQ(found->edgeB, side[(i + 3) % 4]);
        // Side 2 is stored as 3 to 2, so edge A meets corner 2 with its second end, and edge B
        // meets corner 3 with its first.
        EXPECT_EQ(found->firstEndA, i != 2);
        EXPECT_EQ(found->firstEndB, i == 3);
    }
}

TEST_F(CellQueries, ACornerNeedsExactlyTwoOpenEdgesOfTheList) {
    CellList edges = cellClosure(face, kEdgeDimension);
    EXPECT_FALSE(loopNeighboursAtVertex(face, edges, holeVertex));
    EXPECT_FALSE(loopNeighboursAtVertex(face, CellList{side[0]}, *corner[0]));

    const FakeEntity& diagonal = edge(0, 2);
    EXPECT_TRUE(loopNeighboursAtVertex(face, edges, *corner[0]));
    // The face does not use the diagonal, yet as a third edge in the list it makes corner 0
    // ambiguous.
    edges.push_back(&diagonal);
    EXPECT_FALSE(loopNeighboursAtVertex(face, edges, *corner[0]));
}

} // namespace
} // namespace tessara::mesher
