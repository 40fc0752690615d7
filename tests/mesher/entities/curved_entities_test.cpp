/*
 * Checks edges with a mid-side point on a curved surface, and the triangles and tetrahedra that
 * take their shape from them. A change to a mid-point or an end has to reach the cached lengths,
 * areas and volumes around it, which the mesh audits compare after most steps. The expected
 * numbers come from the unit sphere and unit circle, where they can be worked out by hand.
 */
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/angles.h"
#include "mesher/foundation/scoped_value.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using namespace mesher;

double offsetFromChord(const MBE1& edge) {
    return edge.getMidPoint().distance(edge.getChordMidPoint());
}

/// The octahedron in the unit ball, with its twelve outer edges on the sphere.
class CurvedEntities : public ::testing::Test {
protected:
    MeshRun run{sphere(1).model()};
    std::vector<MBE0*> n = run.build(octahedronOfTets(1));
    // The arc spans 90 degrees. The middle of its chord is sqrt(0.5) from the centre and the arc
    // itself is 1 away, so sag is about 0.293.
    MBE1& arc = *n[1]->findMBE1To(*n[3]);
    const double sag = 1.0 - std::sqrt(0.5);
};

TEST_F(CurvedEntities, FollowTheSurfaceExceptInLinearMode) {
    EXPECT_TRUE(auditVolumeMesh());
    EXPECT_NEAR(offsetFromChord(arc), sag, 1e-12);
    // The length is taken over the mid-point as two straight halves of 45 degrees, 2 sin(pi / 8)
    // each. That gives 1.531, a little less than the arc's 1.571.
    EXPECT_NEAR(arc.getLength(), 4 * std::sin(kPi / 8), 1e-12);
    EXPECT_NEAR(curvedVolume() / (4 * kPi / 3), 1.0, 0.17);
    EXPECT_NEAR(surfaceArea() / (4 * kPi), 1.0, 0.12);

    MidPointTangent tangent;
    ASSERT_EQ(arc.getMidPointTangent(true, tangent), Status::Ok);
    EXPECT_NEAR((tangent.direction - Vector3{1, -1, 0}.normalized()).length(), 0.0, 1e-12);
    const MBE3& tet = *MBE3::findById(0);
    // In a ten-node tetrahedron each mid-side point weighs 1/4 at the centre. Two of them are
    // shifted in x by sqrt(0.5) - 0.5, about 0.207, which moves the centroid from 0.25 to 0.354.
    // getVolume counts the corners alone and stays at 1/6.
    EXPECT_NEAR(tet.getCentroid().x, 0.25 + 0.5 * (std::sqrt(0.5) - 0.5), 1e-12);
    EXPECT_NEAR(tet.getVolume(), 1.0 / 6.0, 1e-12);

    // Linear mode lasts to the end of the test. Edges then count as straight, and eight tetrahedra
    // of 1/6 make 4/3.
    const ScopedValue linear(entityModes.linearEdges, true);
    EXPECT_EQ(arc.getMidPosition(), nullptr);
    EXPECT_NEAR(arc.getLength(), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(curvedVolume(), 4.0 / 3.0, 1e-8);
}

TEST_F(CurvedEntities, RelaxingAnEdgeRefreshesAllAroundIt) {
    const double area = arc.getMBE2List()[0]->cachedArea();
    MBE3& tet = *arc.getMBE3List()[0];
    // Both marks are set beforehand so that the test can see the relaxation clear them.
    tet.setImprovementMark(true);
    n[1]->setVisitedMark(true);

    // One relaxation leaves three quarters of the offset, so two leave 0.75 * 0.75 = 0.5625.
    ASSERT_EQ(arc.relaxMidPoint(), Status::Ok);
    ASSERT_EQ(arc.relaxMidPoint(), Status::Ok);
    EXPECT_NEAR(offsetFromChord(arc), 0.5625 * sag, 1e-12);
    EXPECT_TRUE(auditVolumeMesh());
    EXPECT_LT(arc.getMBE2List()[0]->cachedArea(), area);
    EXPECT_FALSE(tet.getImprovementMark() || n[1]->isVisited());
    EXPECT_TRUE(findAttribute(arc.getMBE2List()[0]->getTopoid())->isMeshChanged());
}

TEST_F(CurvedEntities, AStraightenedEdgeTakesItsPointAlongWhenAnEndMoves) {
    ASSERT_EQ(arc.refreshMidPoint(), Status::Ok);
    ASSERT_TRUE(arc.ownsMidPoint());

    // The stored parameters belong to the old position and have to be dropped with it. Each edge
    // is then refitted before its geometry is updated, since the update builds on the new
    // mid-point.
    n[1]->getPoint().setPosition({std::cos(0.1), 0, std::sin(0.1)});
    n[1]->getPoint().invalidateParameters();
    for (MBE1* edge : n[1]->getMBE1List()) {
        ASSERT_EQ(edge->refitMidPoint(), Status::Ok);
        ASSERT_EQ(edge->updateGeometry(), Status::Ok);
    }
    EXPECT_EQ(arc.getOwnedMidPoint()->position(), arc.getChordMidPoint());
    // The end now stands at angle 0.1 and the other at pi / 2, so the middle is at pi / 4 + 0.05.
    EXPECT_NEAR(
        n[1]->findMBE1To(*n[5])->getMidPoint().distance({std::cos(kPi / 4 + 0.05), 0, std::sin(kPi / 4 + 0.05)}), 0.0,
        1e-9);
    EXPECT_TRUE(auditVolumeMesh());
}

TEST_F(CurvedEntities, AMidSidePointThatWouldCrossItsChordIsProjectedFromItsOwnSide) {
    const Point3 before = arc.getMidPoint();
    // The record is a copy, so it stays as it is while the move changes the point it came from.
    const GeomPoint record = *arc.getMidMBPoint()->getPrimeGeomPoint();
    // The target is on the far side of the ball; projected from there, the point would not come
    // back to where it was.
    ASSERT_EQ(arc.moveMidPoint(record, before.scaled(-1.0)), Status::Ok);
    EXPECT_NEAR(arc.getMidPoint().distance(before), 0.0, 1e-9);
}

TEST_F(CurvedEntities, AnUpdateThatInvertsAnElementFailsButLeavesNothingStale) {
    // The point lands beyond the centre and turns an element inside out. The call reports this but
    // still refreshes what depends on the point, so the audit has to pass with just its check for
    // positive tetrahedra off.
    EXPECT_EQ(arc.setMidPointOnSurface({-0.5, -0.5, 0}, arc.getTopoid(), {0, 0}), Status::Failed);
    EXPECT_TRUE(auditVolumeMesh({.positiveTets = false}));
}

TEST(TriangleRelaxation, IsTakenBackOnlyForEdgesThatItRelaxed) {
    const MeshRun run;
    setMesherParameter(Parameter::ChordalTolerance, 0.1);
    MBE0 &a = run.node({0, 0, 0}), &b = run.node({1, 0, 0}), &c = run.node({0.5, 1, 0});
    MBE1& curved = *MBE1::initOnSurface(MeshRun::kFace, false, a, b, {3, 4}, {0.5, 0, 0.2});
    MBE2& face = *MBE2::init(MeshRun::kFace, true, {&a, &b, &c});

    // At three quarters of 0.2 the triangle is still past the chordal tolerance and scores 0.
    ASSERT_EQ(face.relaxEdgeMidPoints(), Status::Ok);
    // Both the position and the parameters have to come back exactly, which needs the old point
    // and not a new projection. The straight edges were not relaxed and must not gain a mid-point
    // from the undoing.
    EXPECT_EQ(offsetFromChord(curved), 0.2);
    EXPECT_EQ(curved.getMidMBPoint()->getPrimeGeomPoint()->getV(), 4.0f);
    EXPECT_TRUE(face.getMBE1(1)->isStraight() && !face.getMBE1(1)->ownsMidPoint());

    // The relaxed offset is 0.15, which is within 0.16, so this time it stays.
    setMesherParameter(Parameter::ChordalTolerance, 0.16);
    ASSERT_EQ(face.relaxEdgeMidPoints(), Status::Ok);
    EXPECT_NEAR(offsetFromChord(curved), 0.15, 1e-15);
    EXPECT_GT(face.getQuality(), 0.4);
}

TEST(EdgeHandOver, CurvesTheEdgesAnewAndKeepsThemClassifiedWhereItCannot) {
    const MeshRun run(cylinder(1, 1).model());
    const Topoid circle = run.nearest(kEdgeDimension, {-1, 0, 0});
    const auto at = [&](double angle) -> MBE0& { return run.node({std::cos(angle), std::sin(angle), 0}, circle); };
    // The target and twin share one position, so the edge from old to twin shrinks to no length
    // and cannot be curved again, while the one from left gets its middle at (1.0 + 2.05) / 2 =
    // 1.525.
    MBE0 &left = at(1.0), &old = at(2.0), &target = at(2.05), &twin = at(2.05);
    // The hand-over retires old, so its id has to be read first.
    const int oldId = old.getId();
    const MBE1& along = *MBE1::initStraight(circle, left, old);
    const MBE1& squeezed = *MBE1::initStraight(circle, old, twin);

    ASSERT_EQ(old.replaceInMBE1s(target), Status::Ok);
    EXPECT_EQ(MBE0::findById(oldId), nullptr);
    EXPECT_THAT(along.getMBE0s(), ::testing::ElementsAre(&left, &target));
    EXPECT_NEAR(along.getMidPoint().distance({std::cos(1.525), std::sin(1.525), 0}), 0.0, 1e-9);
    EXPECT_FALSE(along.hasMovedEnd());
    EXPECT_TRUE(squeezed.hasMovedEnd());
    EXPECT_EQ(squeezed.getTopoid(), circle);
    EXPECT_TRUE(auditMesh());
}

} // namespace
} // namespace tessara::testing
