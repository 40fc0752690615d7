#include "mesher/volume/improve/edge_refinement.h"

#include "mesher/entities/mbe0.h"
#include "mesher/entities/mbe1.h"
#include "tests/support/meshes/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tessara::testing {
namespace {

using namespace mesher;

/// The tetrahedra of a table, each measured, in a queue.
class MeasuredMesh {
public:
    explicit MeasuredMesh(const TetTable& table) : nodes_(run_.build(table)) {
        for (MBE3* tet : MBE3::getRegistry()) {
            EXPECT_EQ(tet->updateShapeMetric(), Status::Ok);
            tets_.pushBack(tet);
        }
    }

    const PointerQueue<MBE3>& tets() const { return tets_; }
    MBE1* edge(int a, int b) const { return nodes_.at(a)->findMBE1To(*nodes_.at(b)); }

    /// Of all tetrahedra there are, each measured anew.
    static double worstMeasure() {
        double worst = HUGE_VAL;
        for (MBE3* tet : MBE3::getRegistry()) {
            EXPECT_EQ(tet->updateShapeMetric(), Status::Ok);
            worst = std::min(worst, tet->getMetric());
        }
        return worst;
    }

private:
    MeshRun run_;
    std::vector<MBE0*> nodes_;
    PointerQueue<MBE3> tets_;
};

// Six needles round an axis eight times as long as their rims are wide: halving the axis is the one split that helps
// them, and it takes every needle with it, so those that come later in the worst-first order are gone by their turn.
TEST(WorstElementPass, SplitsTheEdgeThatHelpsMostOnceAndPassesOverTheElementsItRemoved) {
    const MeasuredMesh mesh(tetsAroundEdge(6, 4.0));
    const double needle = MeasuredMesh::worstMeasure();
    MBE1* axis = mesh.edge(0, 1);
    ASSERT_TRUE(axis);
    const std::optional<double> halves = testEdgeSplit(*axis);
    ASSERT_TRUE(halves.has_value());
    EXPECT_GT(*halves, needle);

    ASSERT_EQ(refineWorstElements(mesh.tets(), {}), Status::Ok);
    EXPECT_EQ(MBE3::getRegistry().size(), 12U) << "each needle in two, and nothing more";
    EXPECT_FALSE(mesh.edge(0, 1)) << "the axis is the edge split";
    const auto atCentre = [](const MBE0* node) { return node->getPosition() == Point3(0, 0, 0); };
    EXPECT_EQ(std::ranges::count_if(MBE0::getRegistry(), atCentre), 1);
    EXPECT_GT(MeasuredMesh::worstMeasure(), needle);
}

// Halving an edge of a corner of an octahedron leaves a half thinner than the corner.
TEST(WorstElementPass, LeavesElementsThatNoSplitImproves) {
    const MeasuredMesh mesh(octahedronOfTets(1.0));
    ASSERT_EQ(refineWorstElements(mesh.tets(), {}), Status::Ok);
    EXPECT_EQ(MBE3::getRegistry().size(), 8U);
}

} // namespace
} // namespace tessara::testing
