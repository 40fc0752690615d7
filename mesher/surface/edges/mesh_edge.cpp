/*
 * Puts nodes on the model's vertices and mesh edges along its curves. Both are kept in the
 * attribute that an entity resolves to, so entities with one master share one mesh. An edge is
 * meshed by collecting its vertices, cutting the master's curve into spans at them, fixing a node,
 * a parameter and a point for each end, and handing each span to the routine for its kind of
 * curve. Vertex nodes are made on demand along the way. The presence of a list of mesh edges on
 * the master, even an empty one, is what marks the edge as meshed.
 */
#include "mesher/surface/edges/mesh_edge.h"

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/entities/replacement.h"
#include "mesher/foundation/allocation_failure.h"
#include "mesher/foundation/numeric.h"
#include "mesher/surface/edges/curve_span.h"

#include <array>
#include <utility>
#include <vector>

namespace tessara::mesher {

namespace {

constexpr const char* kVertexContext = " vertex meshing ";
constexpr const char* kEdgeContext = " edge meshing ";
constexpr const char* kNoAttribute = " No mesh attribute associated with topological entity ";

constexpr AllocationMessages kVertexAllocation =
    AllocationMessages::of({})
        .with(Allocated::MBPoint, {kVertexContext, 0, " cannot allocate memory for MBPoint "})
        .with(Allocated::MBE0, {kVertexContext, 0, " cannot allocate memory for MBE0 "});
/// A closed curve's seam node is made as a straight line's nodes are.
constexpr AllocationMessages kStraightLineAllocation =
    AllocationMessages::of({})
        .with(Allocated::MBPoint, {kEdgeContext, 0, " Cannot allocate memory for mbpoint in straight line meshing "})
        .with(Allocated::MBE0, {kEdgeContext, 0, " Cannot allocate memory for mbe0 in straight line meshing "})
        .with(Allocated::MBE1, {kEdgeContext, 0, " Cannot allocate memory for mbe1 in straight line meshing "});
// Serves every curve that is not a line, so a message that says circular may also come from a
// NURBS or host-evaluated curve.
constexpr AllocationMessages kCurvedLineAllocation =
    AllocationMessages::of({})
        .with(Allocated::MBPoint, {kEdgeContext, 0, " Cannot allocate memory for mbpoint in circular line meshing "})
        .with(Allocated::MBE0, {kEdgeContext, 0, " Cannot allocate memory for mbe0 in circular line meshing "})
        .with(Allocated::MBE1, {kEdgeContext, 0, " Cannot allocate memory for mbe1 in circular line meshing "});

/// A vertex within this fraction of the curve's length from an end of the curve takes that end's parameter.
constexpr double kSnapFraction = 0.01;

using VertexIds = SmallVector<Topoid, 2>;

// Keeps the vertices in the order of the uses, on which the cutting into spans relies. A vertex
// that is used twice is kept twice, and so leads to a loop rather than to a single-vertex edge.
Status collectVertices(const QelEntity& edge, VertexIds& vertices) {
    for (const QelUse& use : edge.downUses()) {
        switch (use.usedEntity().dimension()) {
        case kVertexDimension:
            vertices.push_back(use.usedEntity().id());
            break;
        case kEdgeDimension:
            return fail(kEdgeContext, 0, " Only internal verticies are currently allowed");
        case kFaceDimension:
            return fail(kEdgeContext, 0, " Edge cannot has face as topo sub entity ");
        default:
            return fail(kEdgeContext, 0, " Edge cannot has volume as topo sub entity ");
        }
    }
    return Status::Ok;
}

/// The node of the vertex's master, made if need be.
Status findVertexNode(Topoid vertex, MBE0*& node) {
    MeshAttData* attribute = findAttribute(vertex);
    if (!attribute)
        return fail(kEdgeContext, 0, kNoAttribute);
    // The test must come first, because meshVertexEntity fails for a vertex whose master already
    // has a node.
    if (!attribute->resolved().getMBE0())
        TS_TRY(meshVertexEntity(vertex));
    node = attribute->resolved().getMBE0();
    return Status::Ok;
}

/// Cuts one master edge into spans at its vertices, and meshes each.
class EdgeMesher {
public:
    EdgeMesher(MeshAttData& edge, const Curve& curve) : edge_(edge), curve_(curve) {}

    // Evaluates both ends of the range before it branches, since every case below reads them.
    // Without vertices, or with one, the curve must be closed. Otherwise n vertices give n - 1
    // spans: A, B, C give A to B and B to C.
    Status run(const VertexIds& vertices) {
        first_.t = curve_.range().min;
        last_.t = curve_.range().max;
        TS_TRY(curve_.evaluate(first_.t, first_.point));
        TS_TRY(curve_.evaluate(last_.t, last_.point));
        if (vertices.empty())
            return meshClosedCurve();
        if (vertices.size() == 1)
            return meshSingleVertexEdge(vertices[0]);
        for (std::size_t i = 1; i < vertices.size(); ++i)
            TS_TRY(meshEdgeSpan(vertices[i - 1], vertices[i]));
        return Status::Ok;
    }

private:
    // There is no model vertex to borrow a node from, so the curve gets a seam node of its own,
    // which serves as both ends of a single span.
    Status meshClosedCurve() const {
        TS_TRY(checkCurveClosed());
        std::array<SpanEnd, 2> seam;
        TS_TRY(makeSeamNode(seam));
        // Both ends hold the same node, so going through the first one reaches the records of both
        // parameters.
        for (GeomPoint& record : seam[0].node->getPoint().records())
            record.setOnGeometry(true);
        return dispatchCurveSpan(seam[0], seam[1]);
    }

    Status meshSingleVertexEdge(Topoid vertex) const {
        TS_TRY(checkCurveClosed());
        MBE0* node = nullptr;
        TS_TRY(findVertexNode(vertex, node));
        // The single node gets two parameters on this edge, the least and the greatest of the
        // range. The span ends at the node's own position at both ends, not at the evaluated ends
        // of the curve, so it closes exactly.
        const SpanEnd start = snapTo(*node, {first_.t, node->getPosition()});
        return dispatchCurveSpan(start, snapTo(*node, {last_.t, node->getPosition()}));
    }

    Status meshEdgeSpan(Topoid startVertex, Topoid endVertex) const {
        MBE0* startNode = nullptr;
        MBE0* endNode = nullptr;
        TS_TRY(findVertexNode(startVertex, startNode));
        TS_TRY(findVertexNode(endVertex, endNode));
        // Nodes are compared, not vertex ids, because different vertices can resolve to one master
        // and so share its node.
        if (startNode == endNode)
            return meshLoop(*startNode);
        SpanEnd start;
        SpanEnd end;
        // The start is compared only with the low end of the range and the end only with the high
        // one. With vertices A, B, C along the curve, A takes the least parameter, C the greatest,
        // and B, lying near neither, is projected in both of its spans.
        TS_TRY(placeEnd(*startNode, first_, start));
        TS_TRY(placeEnd(*endNode, last_, end));
        return dispatchCurveSpan(start, end);
    }

    /// The whole curve, from a node back to that node.
    Status meshLoop(MBE0& node) const {
        // On an open curve, or with the node at the seam, one span over the whole range will do.
        // The remaining case is a closed curve whose vertex lies away from the seam.
        if (!curve_.isClosed() || liesAt(node, first_)) {
            const SpanEnd start = snapTo(node, first_);
            return dispatchCurveSpan(start, snapTo(node, last_));
        }
        // No mesh edge may cross the jump of the parameter.
        SpanEnd vertex;
        std::array<SpanEnd, 2> seam;
        // The node is known not to lie at the start here, so this always takes the projection.
        TS_TRY(placeEnd(node, first_, vertex));
        // For a range from 0 to 1 and a vertex at 0.3, the spans are 0 to 0.3 and 0.3 to 1. The
        // seam node is the outer end of both, and the parameter rises along each.
        TS_TRY(makeSeamNode(seam));
        TS_TRY(dispatchCurveSpan(seam[0], vertex));
        return dispatchCurveSpan(vertex, seam[1]);
    }

    Status checkCurveClosed() const {
        const double tolerance = getMesherParameter(Parameter::PointTolerance) * curve_.length();
        if (first_.point.squaredDistance(last_.point) <= tolerance)
            return Status::Ok;
        return fail(kEdgeContext, 0, " Curve is not closed ");
    }

    bool liesAt(const MBE0& node, const CurvePoint& place) const {
        // Both sides are squared, which saves a root: on a curve of length 50 the node must be
        // nearer than 0.5, so the squared distance must be below 0.25.
        return node.getPosition().squaredDistance(place.point) < square(kSnapFraction * curve_.length());
    }

    /// Records the parameter of `place` on the node, which keeps its own position.
    SpanEnd snapTo(MBE0& node, const CurvePoint& place) const {
        GeomPoint& record = node.getPoint().addCurveGeomPoint(edge_.id(), place.t);
        record.setOnGeometry(true);
        // The span gets the point of the curve's end while the node may lie a little off it. The
        // parameter is read back from the record, so span and node agree on it.
        return {&node, {record.getU(), place.point}};
    }

    /// At `curveEnd` when the node lies there, else at its projection onto the curve.
    Status placeEnd(MBE0& node, const CurvePoint& curveEnd, SpanEnd& end) const {
        if (liesAt(node, curveEnd)) {
            end = snapTo(node, curveEnd);
            return Status::Ok;
        }
        Classification projection;
        // The projection is read only once this has succeeded. The span then ends at the projected
        // position, not at the node's own.
        TS_TRY(node.getPoint().classifyOn(edge_.id(), projection));
        end = {&node, {projection.record->getU(), projection.position}};
        return Status::Ok;
    }

    /// A node at the start of a closed curve, fixed as a vertex is; it is given as both ends of the range.
    Status makeSeamNode(std::array<SpanEnd, 2>& ends) const {
        auto point = std::make_unique<MBPoint>();
        point->setOnCurve(first_.point, edge_.id(), first_.t);
        point->setMovable(false);
        point->markClassifiedOn(kVertexDimension);
        // Looked up before the record for the other end of the range is added, so it can only find
        // the start. Both parameters must also be read before the point is moved into the node,
        // since the pointer is empty after that.
        const double t0 = point->findGeomPoint(edge_.id())->getU();
        const double t1 = point->addCurveGeomPoint(edge_.id(), last_.t).getU();
        MBE0* node = MBE0::init(std::move(point));
        // Both ends get the point at the start of the range, so the span closes exactly even if
        // the curve's two ends differ slightly. The ends are filled before the node is tested for
        // null, so callers must not use them after a failure.
        ends = {{{node, {t0, first_.point}}, {node, {t1, first_.point}}}};
        return node ? Status::Ok : fail();
    }

    // The one way from all the cases above to the meshing routines. Each call is wrapped with the
    // allocation messages that fit its kind of curve.
    Status dispatchCurveSpan(const SpanEnd& start, const SpanEnd& end) const {
        const CurveSpan span{edge_, curve_, start, end};
        switch (curve_.kind()) {
        case CurveKind::Line:
            return reportingAllocation(kStraightLineAllocation, [&] { return meshStraightLine(span); });
        case CurveKind::Circle:
            return reportingAllocation(kCurvedLineAllocation, [&] { return meshCircularLine(span); });
        case CurveKind::HostEvaluated:
        case CurveKind::Nurbs:
            return reportingAllocation(kCurvedLineAllocation, [&] { return meshGeneralCurve(span); });
        }
        // Reached only for a kind that none of the cases names.
        return fail();
    }

    MeshAttData& edge_;
    const Curve& curve_;
    CurvePoint first_; ///< the ends of the curve's range
    CurvePoint last_;
};

Status meshMasterEdge(MeshAttData& master) {
    // Comes before the meshing, and from then on meshEdge takes this edge as meshed and will not
    // come here again for it.
    TS_TRY(master.setMBE1List());
    VertexIds vertices;
    TS_TRY(collectVertices(master.entity(), vertices));
    if (!master.curve())
        return fail();
    // These messages cover what is made outside the spans, such as the seam node. Each span sets
    // its own inside this call.
    TS_TRY(reportingAllocation(kStraightLineAllocation,
                               [&] { return EdgeMesher(master, *master.curve()).run(vertices); }));
    return Status::Ok;
}

} // namespace

// Every test and the node itself concern the master, not the vertex passed in. A second vertex
// with the same master therefore fails as already meshed, and callers must look for a node first.
Status meshVertexEntity(Topoid vertex) {
    MeshAttData* attribute = findAttribute(vertex);
    if (!attribute)
        return fail(kVertexContext, 0, kNoAttribute);
    MeshAttData& master = attribute->resolved();
    if (master.getMBE0())
        return fail(kVertexContext, 0, " Topological entity is already meshed ");
    if (topoidDimension(master.id()) != kVertexDimension)
        return fail(kVertexContext, 0, " Topological entity is not a vertex ");
    if (!master.point())
        return fail();
    MBE0* node = nullptr;
    // Only a status comes back from the wrapper, so the node is handed out through the captured
    // variable. It is attached to the master only after the whole step has succeeded.
    TS_TRY(reportingAllocation(kVertexAllocation, [&] {
        node = MBE0::init(std::make_unique<MBPoint>(master.point()->position(), master.id()));
        return node ? Status::Ok : fail();
    }));
    TS_TRY(master.setMBE0(node));
    return Status::Ok;
}

Status meshEdge(Topoid edge) {
    MeshAttData* attribute = findAttribute(edge);
    if (!attribute)
        return fail(kEdgeContext, 0, kNoAttribute);
    // Asked of the edge itself and not of its master, so a suppressed edge does not cause its
    // master to be meshed.
    if (attribute->isSuppressed())
        return Status::Ok;
    MeshAttData& master = attribute->resolved();
    if (topoidDimension(master.id()) != kEdgeDimension)
        return fail(kEdgeContext, 0, " Topological entity is not an edge ");
    // Makes repeated calls harmless: a master is meshed once, however many edges resolve to it. An
    // edge emptied by releaseEdgeMesh still has its list, so it is not meshed again here.
    if (!master.getMBE1List())
        TS_TRY(meshMasterEdge(master));
    // Done even when the master was meshed by an earlier call, since this may be the first
    // dependent edge to ask for the mesh.
    if (&master != attribute)
        for (MBE1* segment : *master.getMBE1List())
            segment->setFromMasterEdge(true);
    return Status::Ok;
}

// Works on the edge's own attribute and does not go to the master. Without a list there is nothing
// to release, which counts as success.
Status releaseEdgeMesh(Topoid edge) {
    MeshAttData* attribute = findAttribute(edge);
    if (!attribute)
        return fail(kEdgeContext, 0, kNoAttribute);
    if (!attribute->getMBE1List())
        return Status::Ok;
    // The list is emptied first and the loop runs over the detached one, so whatever a release
    // does to the attribute's list cannot disturb the loop.
    for (MBE1* segment : std::exchange(*attribute->getMBE1List(), {})) {
        // A node goes with its last edge, and must not stay behind in the attribute of its vertex.
        std::vector<std::pair<MeshAttData*, std::int32_t>> vertices;
        for (const MBE0* node : segment->getMBE0s())
            for (MeshAttData* vertex : verticesHolding(*node))
                vertices.push_back({vertex, node->getId()});
        TS_TRY(segment->release());
        // Ids were noted instead of pointers because the release may have destroyed the node.
        // Looking the id up afresh avoids touching a dead object.
        for (const auto& [vertex, nodeId] : vertices)
            vertex->replaceMBE0(MBE0::findById(nodeId));
    }
    return Status::Ok;
}

} // namespace tessara::mesher
