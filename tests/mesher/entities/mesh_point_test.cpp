/*
 * Checks mesh points, which carry a position and a chain of records for the model entities they
 * are classified on, and the functions that use them. The first tests need no model; the others
 * build a solid under a MeshRun, look up its entities by nearest position and compare with values
 * known from the shape. Much turns on whether a record's parameters are valid, since this decides
 * if a classification may move the point.
 */
#include "mesher/attributes/run_state.h"
#include "mesher/entities/mid_point.h"
#include "mesher/foundation/angles.h"
#include "mesher/geometry/curve.h"
#include "mesher/geometry/surface.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using namespace mesher;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

Point3 onCircle(double radius, double degrees, double z = 0.0) {
    return {radius * std::cos(degrees * kPi / 180), radius * std::sin(degrees * kPi / 180), z};
}

/// Places a new point between two positions on a model entity.
MBPoint midPoint(Topoid topoid, const Point3& a, const Point3& b) {
    MBPoint from(a, topoid), to(b, topoid), mid;
    EXPECT_EQ(makeMidMBPointOnGeometry(topoid, from, to, mid), Status::Ok);
    EXPECT_EQ(mid.getPrimeTopoid(), topoid);
    return mid;
}

TEST(MeshPoint, RecordsKeepTheirOrderAndCopiesLoseOnlyTheCreaseDirection) {
    const Topoid vertex = makeTopoid(0, 1), edge = makeTopoid(1, 1), face = makeTopoid(2, 1);
    MBPoint point;
    point.setOnSurface({1, 2, 3}, face, {0.1, 0.2});
    point.findGeomPoint(face)->setCreaseDirection(CreaseDirection::V);
    point.addCurveGeomPoint(edge, 0.5).setSideCode(SideCode::Cancelled);
    EXPECT_TRUE(point.setPosition({4, 5, 6}));
    point.addGeomPoint(vertex);
    // A vertex record pins the point: setPosition returns false and changes nothing, as the copy
    // at (4, 5, 6) shows.
    EXPECT_FALSE(point.setPosition({7, 8, 9}));
    point.removeGeomPoint(vertex);
    EXPECT_TRUE(point.isOnVertex()) << "the flag outlives the record";

    const MBPoint copy = point;
    EXPECT_EQ(copy.position(), Point3(4, 5, 6));
    EXPECT_THAT(copy.collectTopoids(), ElementsAre(edge, face));
    EXPECT_EQ(copy.getPrimeTopoid(), face);
    EXPECT_EQ(copy.getPrimeGeomPoint()->getV(), 0.2f);
    EXPECT_EQ(copy.getPrimeGeomPoint()->getCreaseDirection(), CreaseDirection::None);
    EXPECT_EQ(copy.getPrimeGeomPoint()->getNext()->getSideCode(), SideCode::Cancelled);
    EXPECT_NE(copy.serial(), point.serial());

    point.set({}, vertex);
    EXPECT_FALSE(point.isMovable() || point.isOnFace());
}

TEST(MeshPoint, TakesMatchingRecordsFromATrialAndMeansFromNeighbours) {
    const Topoid edge = makeTopoid(1, 1), face = makeTopoid(2, 1);
    MBPoint point, trial;
    point.setOnSurface({0, 0, 0}, face, {0, 0});
    point.findGeomPoint(face)->setCreaseDirection(CreaseDirection::U);
    trial.setOnSurface({1, 0, 0}, face, {2, 4});
    trial.addCurveGeomPoint(edge, 1.0);

    MBPoint mean = point;
    // The stored V is (0 + 4) / 2 = 2. Averaged parameters need not belong to the averaged
    // position, so they are not marked valid.
    mean.setToAverage(std::array<const MBPoint*, 2>{&point, &trial});
    EXPECT_EQ(mean.position(), Point3(0.5, 0, 0));
    EXPECT_EQ(mean.getPrimeGeomPoint()->getV(), 2.0f);
    EXPECT_FALSE(mean.getPrimeGeomPoint()->hasValidParameters());

    // Only the record that both points have is taken over: the trial's edge is not added, and the
    // crease direction stays the point's own.
    point.copyMatchingFrom(trial, 0.5);
    const GeomPoint& record = *point.getPrimeGeomPoint();
    EXPECT_EQ(point.getGeomPointCount(), 1);
    EXPECT_EQ(record.getV(), 4.0f);
    EXPECT_EQ(record.getCreaseDirection(), CreaseDirection::U);
    EXPECT_FALSE(record.hasValidParameters());
    // The first copy changed the parameters from (0, 0) to (2, 4) and left them invalid; the
    // second finds them equal and they become valid. The reference relies on the record being
    // altered in place.
    point.copyMatchingFrom(trial, 0.5);
    EXPECT_TRUE(record.hasValidParameters());
}

TEST(MeshPoint, OnlyAPrimeRecordWithoutValidParametersMovesThePoint) {
    const MeshRun run(cylinder(5, 10).model());
    const Topoid side = run.nearest(kFaceDimension, onCircle(5, 90, 5));
    const Topoid bottom = run.nearest(kFaceDimension, {1, 1, 0});
    const Point3 outside = onCircle(6, 40, 3);
    MBPoint point(outside, side);
    Classification found;

    // The bottom is not the prime entity, so only the position found is projected, to z = 0 and
    // radius 6, beyond the rim of the disc. The point itself stays at z = 3.
    ASSERT_EQ(point.classifyOn(bottom, found, Move::OntoGeometry), Status::Ok);
    EXPECT_NEAR(found.position.distance(onCircle(6, 40, 0)), 0.0, 1e-12);
    EXPECT_FALSE(found.record->isOnGeometry());
    // After this call the prime record has valid parameters, which is why the next one leaves the
    // point 1 off the cylinder although it is asked to move it.
    ASSERT_EQ(point.classifyOn(side, found), Status::Ok);
    ASSERT_EQ(point.classifyOn(side, found, Move::OntoGeometry), Status::Ok);
    EXPECT_EQ(point.position(), outside);
    EXPECT_EQ(found.position, outside);

    // Without valid parameters the same call moves the point in from radius 6 to 5. The bottom's
    // parameters belonged to the old place and become invalid.
    found.record->setParametersValid(false);
    ASSERT_EQ(point.classifyOn(side, found, Move::OntoGeometry), Status::Ok);
    EXPECT_NEAR(point.position().distance(onCircle(5, 40, 3)), 0.0, 1e-12);
    EXPECT_TRUE(found.record->isOnGeometry() && found.record->hasValidParameters());
    EXPECT_FALSE(point.findGeomPoint(bottom)->hasValidParameters());

    // Neither entity changes the position, not even to that of the vertex. The vertex adds a
    // record, the volume none.
    for (const Topoid topoid : {run.volume(), run.nearest(kVertexDimension, outside)}) {
        ASSERT_EQ(point.classifyOn(topoid, found), Status::Ok);
        EXPECT_EQ(found.position, point.position());
        EXPECT_EQ(found.record != nullptr, topoid != run.volume());
    }
    EXPECT_TRUE(point.isOnVertex());
    EXPECT_EQ(point.classifyOn(makeTopoid(kFaceDimension, 99)), Status::Failed);
    EXPECT_EQ(point.getGeomPointCount(), 3);
}

TEST(MeshPoint, NormalsPointOutwardAndFollowThePoint) {
    const MeshRun run(tube(5, 2, 10).model());
    const Topoid bore = run.nearest(kFaceDimension, onCircle(2, 90, 5));
    const Topoid bottom = run.nearest(kFaceDimension, {0, 3, 0});
    MBPoint point(onCircle(2, 90), run.nearest(kEdgeDimension, onCircle(2, 90)));
    const std::array topoids{point.getPrimeTopoid(), bore, bottom};
    SmallVector<Vector3, 8> normals;

    // The edge among the topoids gives no normal. On the bore, outward means out of the material
    // and so towards the axis: (0, -1, 0) at 90 degrees.
    ASSERT_EQ(point.collectFaceNormals(topoids, {}, normals), Status::Ok);
    ASSERT_EQ(normals.size(), 2u);
    EXPECT_NEAR((normals[0] - Vector3{0, -1, 0}).length(), 0.0, 1e-6);
    EXPECT_NEAR((normals[1] - Vector3{0, 0, -1}).length(), 0.0, 1e-6);

    point.setPosition(onCircle(2, 180));
    // Parameters found at 90 degrees would not fit the new position. The bottom is excluded this
    // time, and the list is emptied before it is filled: it ends with 1 entry, not 3.
    point.invalidateParameters();
    ASSERT_EQ(point.collectFaceNormals(topoids, std::array{bottom}, normals), Status::Ok);
    ASSERT_EQ(normals.size(), 1u);
    EXPECT_NEAR((normals[0] - Vector3{1, 0, 0}).length(), 0.0, 1e-6);
}

TEST(MeshPoint, ThePoleOfANurbsSurfaceIsSingular) {
    const MeshRun run(sphere(5).asNurbs().model());
    const Topoid face = run.nearest(kFaceDimension, {0, 5, 0});
    const Surface& surface = *findAttribute(face)->surface();
    const UvRange range = surface.parameterRange();
    // At a pole all u give the same point, so the derivative along u vanishes and no normal
    // follows from the two derivatives. The call still succeeds and reports this by flag and zero
    // vector.
    const Uv pole{range.u.middle(), range.v.max};
    Point3 position;
    ASSERT_EQ(surface.evaluate(pole, position), Status::Ok);
    MBPoint point;
    point.setOnSurface(position, face, pole);

    SurfaceNormal found;
    ASSERT_EQ(point.getSurfaceNormal(face, found), Status::Ok);
    EXPECT_TRUE(found.singular);
    EXPECT_EQ(found.normal, Vector3::zero());
}

TEST(MidSidePoint, LiesOnTheShorterArcAlsoAtTheSeam) {
    for (const bool nurbs : {false, true}) {
        const MeshRun run((nurbs ? cylinder(5, 10).asNurbs() : cylinder(5, 10)).model());
        const Topoid circle = run.nearest(kEdgeDimension, onCircle(5, 180));
        const Topoid side = run.nearest(kFaceDimension, onCircle(5, 180, 5));
        for (const double arc : {10.0, 75.0, 150.0}) {
            // Arcs from 0 run both ways round and in both orders, so that the parameter may have
            // to wrap; the one from 100 degrees stays clear of 0.
            for (const auto& [from, to] :
                 {std::pair{0.0, arc}, {arc, 0.0}, {0.0, -arc}, {-arc, 0.0}, {100.0, 100.0 + arc}}) {
                SCOPED_TRACE(::testing::Message() << "NURBS " << nurbs << ", from " << from << " to " << to);
                const Point3 a = onCircle(5, from), b = onCircle(5, to);
                for (const Topoid topoid : {circle, side}) {
                    // On a circular arc, rise over half chord is the tangent of a quarter of the
                    // arc. The measure expected is 1 less a quarter of its square: 150 degrees
                    // give 1 - 0.767 * 0.767 / 4 = 0.853, and a straight edge would give 1.
                    const Point3 mid = midPoint(topoid, a, b).position();
                    EXPECT_LE(std::abs(asVector3(mid).length() - 5.0),
                              std::sqrt(findAttribute(topoid)->getTolerance()));
                    // A NURBS is halved by its parameter, which is not the angle.
                    EXPECT_NEAR(midPointDeviation(a, mid, b), 1.0 - std::pow(std::tan(arc * kPi / 720), 2) / 4,
                                nurbs ? 0.2 : 1e-6);
                }
            }
        }
    }
}

TEST(MidSidePoint, IsDrawnOffTheGeometryRatherThanBendTheEdgeTooFar) {
    // Across the pointed end of a slender ellipse, the curve and the surface reach far beyond the chord.
    const MeshRun run(ellipticCylinder(10, 1, 4).model());
    const Point3 a{-6, 0.8, 0}, b{-6, -0.8, 0};
    const Point3 mid = midPoint(run.nearest(kEdgeDimension, a), a, b).position();
    // By the formula of the arc test, with half a chord of 0.8, an offset of 1 from the chord
    // gives 0.61, under the limit of 0.75, while 0.5 gives 0.90. The tip is 4 away.
    EXPECT_GE(midPointDeviation(a, mid, b), 0.75);
    EXPECT_NEAR(mid.distance({-6.5, 0, 0}), 0.0, 1e-4) << "an eighth of the way to the tip at -10";

    const Vector3 up{0, 0, 2};
    const Point3 onFace = midPoint(run.nearest(kFaceDimension, a + up), a + up, b + up).position();
    EXPECT_GE(midPointDeviation(a + up, onFace, b + up), 0.75);
}

TEST(MidSidePoint, IsTheMiddleOfTheChordOnFlatGeometryAndNeedsDistinctEnds) {
    const MeshRun run(box(4, 4, 4).model());
    const Point3 a{1, 0, 0}, b{3, 0, 0};
    const Topoid edge = run.nearest(kEdgeDimension, a);
    for (const Topoid topoid : {edge, run.nearest(kFaceDimension, {2, 2, 0}), run.volume()})
        EXPECT_NEAR(midPoint(topoid, a, b).position().distance({2, 0, 0}), 0.0, 1e-14);

    // The ends differ in space, but on the edge both sit at x = 1, so there is no stretch between
    // them to halve.
    MBPoint from(a, edge), to({1, 1, 0}, edge), mid;
    EXPECT_EQ(makeMidMBPointOnGeometry(edge, from, to, mid), Status::Failed);
}

TEST(ModelNeighbours, AreTheEdgesOfAVertexAndTheFacesOfAnEdge) {
    const MeshRun run(box(2, 2, 2).model());
    const auto n = run.build(blockOfTets(2, 2, 2));
    const auto topoidsOf = [](const auto* entity) {
        TopoidSet topoids;
        EXPECT_EQ(entity->collectTopoids(topoids), Status::Ok);
        return topoids;
    };
    const Topoid bottom = run.nearest(kFaceDimension, {1, 1, 0}), front = run.nearest(kFaceDimension, {1, 0, 1});
    // Nodes count along x first: 0 is a corner of the box, 1 lies on a model edge, 4 in the middle
    // of the bottom and 13 in the centre, which has no neighbours to report.
    EXPECT_THAT(topoidsOf(n[0]),
                UnorderedElementsAre(run.nearest(kEdgeDimension, {1, 0, 0}), run.nearest(kEdgeDimension, {0, 1, 0}),
                                     run.nearest(kEdgeDimension, {0, 0, 1})));
    ASSERT_EQ(n[1]->getPoint().classifyOn(bottom), Status::Ok);
    EXPECT_THAT(topoidsOf(n[1]), UnorderedElementsAre(bottom, front));
    EXPECT_THAT(topoidsOf(n[13]), ElementsAre());
    EXPECT_THAT(topoidsOf(n[0]->findMBE1To(*n[1])), UnorderedElementsAre(bottom, front));
    EXPECT_THAT(topoidsOf(n[0]->findMBE1To(*n[4])), ElementsAre(bottom));
}

} // namespace
} // namespace tessara::testing
