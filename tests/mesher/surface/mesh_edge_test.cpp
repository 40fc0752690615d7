/*
 * Meshes the edges of small solids and checks the segments that result. Most tests pick an edge by
 * a point near it, mesh it and read the segments from its resolved attribute, which for a merged
 * edge is its master's. A shared check follows the chain from the start vertex and compares its
 * parameters, positions and length with the curve. The rest pin down segment counts, failures and
 * the effects of merged or suppressed entities.
 */
#include "mesher/surface/edges/mesh_edge.h"

#include "mesher/foundation/angles.h"
#include "mesher/surface/edges/curve_span.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/solids/solids.h"
#include "tests/support/surface_run.h"

#include <gtest/gtest.h>

namespace tessara::mesher {
namespace {

using namespace tessara::testing;

MeshAttData& attributeAt(const MeshRun& run, int dimension, const Point3& point) {
    return *findAttribute(run.nearest(dimension, point));
}

// Also called on edges that are already meshed, just to reach their segments, so a repeated call
// has to succeed and leave the mesh as it is.
PointerList<MBE1>& meshed(MeshAttData& edge) {
    EXPECT_EQ(meshEdge(edge.id()), Status::Ok);
    return *edge.resolved().getMBE1List();
}

// Resolved, because a merged vertex leaves its node with its master.
MBE0* startNode(const MeshAttData& edge) {
    return attributeOf(edge.entity().firstDownUse()->usedEntity()).resolved().getMBE0();
}

double distanceFromCurve(const Curve& curve, double t, const Point3& point) {
    Point3 onCurve;
    // Measures to the curve at this parameter, not to its nearest point, so a point on the curve
    // with a wrong parameter shows up too. The clamp takes a parameter outside the range to the
    // curve's end.
    EXPECT_EQ(curve.evaluate(curve.range().clamp(t), onCurve), Status::Ok);
    return onCurve.distance(point);
}

/// One chain from the start vertex, with rising parameters that belong to its points, as long as the curve.
void expectChainAlongCurve(const MeshAttData& edge) {
    const Curve& curve = *edge.curve();
    const double tolerance = 1e-5 * curve.length();
    const MBE0* node = startNode(edge);
    double length = 0;
    double t = -HUGE_VAL;
    for (int i = 0; i < edge.getMBE1List()->size(); ++i) {
        // The list need not be in order: the next segment is the one that starts at the node
        // reached so far. A gap or a reversed segment ends the search without a match.
        const auto next = std::ranges::find(*edge.getMBE1List(), node, [](MBE1* e) { return e->getMBE0(0); });
        ASSERT_NE(next, edge.getMBE1List()->end());
        const MBE1& segment = **next;
        // The segment's end node is left to the next round, as the start of the following segment.
        // A segment without a midpoint of its own is checked at its node alone.
        for (const MBPoint* point : {&node->getPoint(), segment.getOwnedMidPoint()}) {
            if (!point)
                continue;
            const double here = point->findGeomPoint(edge.id())->getU();
            EXPECT_GT(here, t);
            EXPECT_LT(distanceFromCurve(curve, here, point->position()), tolerance);
            t = here;
        }
        EXPECT_GT(segment.getMidPointDistortion(), 0.75);
        length += segment.getLength();
        node = segment.getMBE0(1);
    }
    // The last node is compared by position with the end of the range. On a closed edge it is the
    // start node again, whose parameter was already read as that of the start.
    EXPECT_LT(distanceFromCurve(curve, curve.range().max, node->getPosition()), tolerance);
    EXPECT_NEAR(length, curve.length(), 0.05 * curve.length());
}

TEST(MeshEdge, EveryKindOfEdgeBecomesOneChainOnItsCurve) {
    for (const auto& [name, solid] : solidsOfEveryKind()) {
        for (const Solid& variant : {solid.askew(), solid.mirrored().asNurbs()}) {
            SCOPED_TRACE(name);
            const SurfaceRun run(variant.model());
            for (const QelEntity* edge : cellClosure(*run.model().getRegion(), kEdgeDimension)) {
                ASSERT_EQ(meshEdge(edge->id()), Status::Ok);
                expectChainAlongCurve(attributeOf(*edge));
            }
            EXPECT_TRUE(auditMesh());
        }
    }
}

TEST(MeshEdge, LinesRoundToTheNearestCountAndCirclesUp) {
    struct Case {
        Solid solid;
        Point3 onEdge;
        int segments;
    };
    // The element size is 2, a circle has at least 3 segments, and one spans at most 120 degrees.
    const std::vector<Case> cases{
        {box(5, 9, 9), {2, 0, 0}, 3},      {box(4.9, 9, 9), {2, 0, 0}, 2},
        {cylinder(1, 1), {0, 1, 0}, 4},    {cylinder(10, 10).common(box(20, 20, 20)), {7, 7, 0}, 8},
        {tube(5, 4.9, 5), {0, 5, 0}, 105}, // three times the width of the ring
    };
    for (const Case& c : cases) {
        const MeshRun run(c.solid.model());
        MeshAttData& edge = attributeAt(run, kEdgeDimension, c.onEdge);
        EXPECT_EQ(meshed(edge).size(), c.segments) << &c - cases.data();
    }
}

TEST(MeshEdge, AGeneralCurveIsHalvedToTheChordalTolerance) {
    const MeshRun run(ellipticCylinder(10, 2, 20).model());
    setMesherParameter(Parameter::ElementSize, 10);
    setMesherParameter(Parameter::ChordalTolerance, 0.05);
    MeshAttData& ellipse = attributeAt(run, kEdgeDimension, {0, 2, 0});
    // The ellipse is about 42 long, so an element size of 10 alone would ask for only four or five
    // segments. More than eight shows that the tolerance decides.
    EXPECT_GT(meshed(ellipse).size(), 8);
    expectChainAlongCurve(ellipse);
    for (const MBE1* segment : meshed(ellipse))
        EXPECT_LT(segment->getMidPoint().distance(segment->getChordMidPoint()), 0.05);

    setMesherParameter(Parameter::ChordalTolerance, 1e-9);
    // Uses the ellipse at the other end of the cylinder, since the first one already has its mesh.
    EXPECT_EQ(meshEdge(run.nearest(kEdgeDimension, {0, 2, 20})), Status::Failed) << "the halving is bounded";
}

TEST(MeshEdge, ASpanMayRunAgainstTheParameter) {
    const MeshRun run(cylinder(5, 5).inHalves().asNurbs().model());
    MeshAttData& edge = attributeAt(run, kEdgeDimension, {0, 5, 0});
    // The span is meshed directly and not through meshEdge, so the edge is given its empty list
    // here.
    ASSERT_EQ(edge.setMBE1List(), Status::Ok);
    const auto endAt = [&](double t) {
        SpanEnd end{nullptr, {t, {}}};
        EXPECT_EQ(edge.curve()->evaluate(t, end.place.point), Status::Ok);
        end.node = &run.node(end.place.point);
        return end;
    };
    // Start and end are exchanged: the span runs from the top of the parameter range down to the
    // bottom.
    const CurveSpan span{edge, *edge.curve(), endAt(edge.curve()->range().max), endAt(edge.curve()->range().min)};
    ASSERT_EQ(meshGeneralCurve(span), Status::Ok);
    EXPECT_EQ(edge.getMBE1List()->front()->getMBE0(0), span.start.node);
    // The half circle is 5 * pi long, and halving it three times gives eight equal segments of
    // about 1.96, just under the element size of 2.
    for (const MBE1* segment : *edge.getMBE1List())
        EXPECT_NEAR(segment->getLength(), 5 * kPi / 8, 0.01);
}

TEST(MeshEdge, TwoEdgesNeverJoinTheSameNodes) {
    // A flat cut off a rod: a chord and an arc between the same vertices.
    for (const bool arcFirst : {false, true}) {
        const MeshRun run(cylinder(5, 5).common(box(20, 20, 20).moved({-10, 4.5, -5})).model());
        // With limits this wide one segment would do for either edge, as the arc turns through
        // only about 52 degrees. Both would then join the same two nodes, so the arc must take a
        // second segment, whichever edge comes first.
        mesherParameters().curveMeshTolerance = 100;
        setMesherParameter(Parameter::ElementSize, 100);
        MeshAttData& arc = attributeAt(run, kEdgeDimension, {0, 5, 0});
        MeshAttData& chord = attributeAt(run, kEdgeDimension, {0, 4.5, 0});
        meshed(arcFirst ? arc : chord);
        EXPECT_EQ(meshed(chord).size(), 1);
        EXPECT_EQ(meshed(arc).size(), 2);
        EXPECT_TRUE(auditMesh());
    }
}

TEST(MeshEdge, SlavesShareTheMeshOfTheirMasters) {
    const MeshRun run(box(6, 6, 0.01).model());
    MeshAttData& master = attributeAt(run, kEdgeDimension, {3, 0, 0});
    MeshAttData& slave = attributeAt(run, kEdgeDimension, {3, 0, 1});
    MeshAttData& suppressed = attributeAt(run, kEdgeDimension, {0, 0, 0.005});
    master.merge(slave, false);
    suppressed.setSuppressed(true);

    EXPECT_EQ(meshEdge(suppressed.id()), Status::Ok);
    // A suppressed edge succeeds without meshing anything, its vertices included.
    EXPECT_EQ(MBE0::getCount(), 0);
    EXPECT_FALSE(meshed(master).front()->isFromMasterEdge());
    const int count = MBE1::getCount();
    // These are the master's own segments, now marked as shared: the count stays the same and the
    // slave holds no mesh itself.
    EXPECT_TRUE(std::ranges::all_of(meshed(slave), &MBE1::isFromMasterEdge));
    EXPECT_EQ(MBE1::getCount(), count);
    EXPECT_FALSE(slave.hasMesh());

    const Topoid vertex = run.nearest(kVertexDimension, {});
    EXPECT_EQ(meshVertexEntity(vertex), Status::Failed) << "already meshed";
    EXPECT_EQ(meshEdge(vertex), Status::Failed);
    // Releasing the master's mesh takes the nodes at its vertices along, so the vertex that was
    // refused above can be meshed again.
    EXPECT_EQ(releaseEdgeMesh(master.id()), Status::Ok);
    EXPECT_EQ(MBE0::getCount(), 0);
    EXPECT_EQ(meshVertexEntity(vertex), Status::Ok);
}

TEST(MeshEdge, AnOpenCurveWhoseVerticesWereMergedKeepsItsLength) {
    const Solid slitRod = cylinder(5, 5).cut(box(10, 0.02, 10).moved({0, -0.01, -1}));
    for (const Solid& solid : {slitRod, slitRod.asNurbs()}) {
        const MeshRun run(solid.model());
        // The slit is 0.02 wide, so the arc runs almost full circle between two vertices. Once
        // these are merged it starts and ends at one node, and must be taken neither for a closed
        // curve nor for one of no length.
        attributeAt(run, kVertexDimension, {5, 1, 0}).merge(attributeAt(run, kVertexDimension, {5, -1, 0}), false);
        double length = 0;
        for (const MBE1* segment : meshed(attributeAt(run, kEdgeDimension, {-5, 0, 0})))
            length += segment->getLength();
        EXPECT_NEAR(length, 10 * kPi, 0.1);
        EXPECT_TRUE(auditMesh());
    }
}

TEST(MeshEdge, TheSegmentAtAMergedVertexIsRepaired) {
    const MeshRun run(cylinder(5, 1.5).common(box(20, 20, 20)).model());
    // The arc at z = 0 now ends at the node of the upper vertex, 1.5 off its curve and not much
    // less than the length of a segment. A midpoint left on the curve would distort that last
    // segment.
    attributeAt(run, kVertexDimension, {5, 0, 1.5}).merge(attributeAt(run, kVertexDimension, {5, 0, 0}), false);
    for (const MBE1* segment : meshed(attributeAt(run, kEdgeDimension, {3.5, 3.5, 0})))
        EXPECT_GE(segment->getMidPointDistortion(), 0.75);
    EXPECT_TRUE(auditMesh());
}

} // namespace
} // namespace tessara::mesher
