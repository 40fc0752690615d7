/*
 * Cuts straight and circular spans into mesh edges, and supplies the sizing, chaining and repair
 * steps for curved spans in general. A segment count is chosen from the local size,
 * `avoidDoubleEdge` may then raise it or split an existing edge, and only the final count divides
 * the span. The chain runs from the span's start node to its end node, with new nodes between
 * them. A curved chain ends with the repair of its segments at merged vertices.
 */
#include "mesher/surface/edges/curve_span.h"

#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/output.h"
#include "mesher/geometry/circular_curve.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessara::mesher {

namespace {

/// The length of the segments along a narrow face, in widths of that face.
constexpr double kSizePerFaceWidth = 3.0;
/// Added before truncating: they round up, but not for an excess that is mere rounding.
constexpr double kRoundUpLength = 0.99999999;
// A quotient of 3.00000000001 comes to 3.99999999991 and truncates to 3, while 3.1 gives 4.
constexpr double kRoundUpAngle = 0.9999999999;

MBE0* makeInteriorNode(Topoid edge, const CurvePoint& place) {
    auto point = std::make_unique<MBPoint>();
    point->setOnCurve(place.point, edge, place.t);
    return MBE0::init(std::move(point));
}

void warnOfZeroLength() {
    constexpr const char* kWarning = "WARNING - meshing zero length line...";
    if (!outputEnabled())
        return;
    if (TSConsole* console = mesherConsole())
        console->print("%s\n", kWarning);
    mesherOutStream() << kWarning << std::endl;
}

// The stricter of two limits decides. An open arc of length 3.14 and radius 2, with a local size
// of 1 and an angle limit of 0.3, needs 4 segments by size and 6 by angle, so it gets 6. A full
// loop takes the minimum number for circles in place of the angle limit.
int circularSegmentCount(const CurveSpan& span, double length, double radius) {
    const int bySize = static_cast<int>(length / localEdgeSize(span.edge) + kRoundUpLength);
    const int byAngle =
        span.isLoop() ? getMesherIntParameter(IntParameter::MinCircleSegments)
                      : static_cast<int>(length / radius / getMesherParameter(Parameter::AngleLimit) + kRoundUpAngle);
    return std::max({1, bySize, byAngle});
}

// A vertex without an attribute counts as not merged.
bool isMergedVertex(const MBE0& node) {
    const MeshAttData* attribute = findAttribute(node.getPoint().getPrimeTopoid());
    return attribute && !attribute->children().empty();
}

/// `outerHalf` picks the half of a split that stays at the vertex.
Status repairEndEdge(MBE1* edge, MBE1* SplitHalves::*outerHalf) {
    // A larger distortion value is the better one here, so the loop goes on while the value is at
    // or below the limit. Each split passes on only the half at the vertex, until that is
    // acceptable or shorter than half the element size; the short edge is then relaxed instead of
    // split. A null edge falls straight through to success.
    while (edge && edge->getMidPointDistortion() <= mesherParameters().midPointDistortionLimit) {
        if (edge->getLength() < 0.5 * getMesherParameter(Parameter::ElementSize))
            return edge->relaxUntilAcceptable();
        SplitHalves halves;
        TS_TRY(edge->split({}, {}, halves));
        edge = halves.*outerHalf;
    }
    return Status::Ok;
}

/// Makes room on the model edge's list for `count` more segments before any is made, so that listing a segment that
/// is already joined to its ends cannot run out of memory: an unlisted segment would outlive the clean-up of a failed
/// edge meshing, which frees only the listed ones and the nodes they leave.
void reserveSegments(const CurveSpan& span, std::size_t count) {
    PointerList<MBE1>& list = *span.edge.getMBE1List();
    list.reserve(list.size() + static_cast<int>(count));
}

} // namespace

double localEdgeSize(MeshAttData& edge) {
    double narrowest = HUGE_VAL;
    // A measure of zero is passed over as if the face had none; otherwise one such face would
    // force the size down to the tolerance.
    for (const OrientedAtt& face : edge.getResolvedUsingEntities())
        if (const double measure = face.attribute->getSizeMeasure(); measure != 0.0)
            narrowest = std::min(narrowest, measure);
    // With an element size of 10, a face width of 2 gives 6, and a width of 5 gives 10 because the
    // element size is the cap. Without a measured face the width stays infinite and the cap
    // applies as well. The curve tolerance keeps a very narrow face from asking for minute
    // segments.
    return std::min(getMesherParameter(Parameter::ElementSize),
                    std::max(kSizePerFaceWidth * narrowest, mesherParameters().curveMeshTolerance));
}

// A length of 10 at a local size of 4 is 2.5 sizes, which rounds to 3 segments; a length of 1
// rounds to 0 and is raised to 1.
int nearestSegmentCount(MeshAttData& edge, double length) {
    return std::max(1, static_cast<int>(std::lround(length / localEdgeSize(edge))));
}

// Must run before the span's own segments exist and before a step is derived from `count`. If the
// nodes are already joined by an edge of length 5, a span of length 4 splits that edge and keeps
// its count of 1; if both have length 4, the span gets a count of 2.
Status avoidDoubleEdge(const CurveSpan& span, double length, int& count) {
    MBE1* existing = count == 1 ? span.start.node->findMBE1To(*span.end.node) : nullptr;
    if (existing && existing->getLength() > length) {
        SplitHalves halves;
        TS_TRY(existing->split({}, {}, halves));
    } else if (existing) {
        count = 2;
    }
    return Status::Ok;
}

Status appendStraightEdge(const CurveSpan& span, MBE0& from, MBE0& to) {
    MBE1* segment = MBE1::initStraight(span.edge.id(), from, to);
    if (!segment)
        return fail();
    span.edge.getMBE1List()->append(segment);
    return Status::Ok;
}

Status buildCurvedChain(const CurveSpan& span, std::span<const CurvedSegment> segments) {
    const Topoid id = span.edge.id();
    MBE1* first = nullptr;
    MBE1* last = nullptr;
    MBE0* from = span.start.node;
    reserveSegments(span, segments.size());
    for (const CurvedSegment& segment : segments) {
        MBE0* to = span.end.node;
        // Compared by address, so that the last segment closes on the span's own node, even where
        // that lies off the curve.
        if (&segment != &segments.back()) {
            to = makeInteriorNode(id, segment.end);
            if (!to)
                return fail();
            to->getPoint().findGeomPoint(id)->setOnGeometry(true);
        }
        last = MBE1::initOnCurve(id, /*straight=*/false, *from, *to, segment.middle.t, segment.middle.point);
        if (!last)
            return fail();
        if (MBPoint* middle = last->getOwnedMidPoint())
            middle->findGeomPoint(id)->setOnGeometry(true);
        span.edge.getMBE1List()->append(last);
        first = first ? first : last;
        from = to;
    }
    TS_TRY(repairSpanEndEdges(isMergedVertex(*span.start.node) ? first : nullptr,
                              isMergedVertex(*span.end.node) ? last : nullptr));
    return Status::Ok;
}

Status repairSpanEndEdges(MBE1* atStart, MBE1* atEnd) {
    // A single segment between two merged vertices arrives here as both arguments. It is repaired
    // once, from the start, because the first repair may already have split it.
    const bool distinct = atEnd != atStart;
    TS_TRY(repairEndEdge(atStart, &SplitHalves::first));
    if (distinct)
        TS_TRY(repairEndEdge(atEnd, &SplitHalves::second));
    return Status::Ok;
}

Status meshStraightLine(const CurveSpan& span) {
    const CurvePoint& start = span.start.place;
    const Vector3 chord = span.end.place.point - start.point;
    const double length = chord.length();
    // Only a warning: the count still comes out as at least 1, so the two nodes do get joined.
    if (length == 0.0)
        warnOfZeroLength();
    int count = nearestSegmentCount(span.edge, length);
    TS_TRY(avoidDoubleEdge(span, length, count));

    const Vector3 step = chord / count;
    const double parameterStep = (span.end.place.t - start.t) / count;
    MBE0* from = span.start.node;
    reserveSegments(span, static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        // Each place is computed from the start, not from the node before, so rounding does not
        // build up along the line. The last segment takes the existing end node.
        MBE0* to = i == count ? span.end.node
                              : makeInteriorNode(span.edge.id(), {start.t + i * parameterStep, start.point + step * i});
        if (!to)
            return fail();
        TS_TRY(appendStraightEdge(span, *from, *to));
        from = to;
    }
    return Status::Ok;
}

Status meshCircularLine(const CurveSpan& span) {
    const auto* circle = dynamic_cast<const CircularCurve*>(&span.curve);
    if (!circle)
        return fail();
    // The parameter is the arc length, and is rounded as the records of the nodes keep it.
    const double t0 = span.isLoop() ? static_cast<float>(circle->range().min) : span.start.place.t;
    // The ends of a loop share one node, so the full range of the circle supplies its length.
    const double t1 = span.isLoop() ? static_cast<float>(circle->range().max) : span.end.place.t;
    int count = circularSegmentCount(span, t1 - t0, circle->radius());
    TS_TRY(avoidDoubleEdge(span, t1 - t0, count));

    const double step = (t1 - t0) / count;
    std::vector<CurvedSegment> segments(count);
    for (int i = 0; i < count; ++i) {
        auto& [middle, end] = segments[i];
        // Equal steps in arc length give equal arcs: from 0 to 6 with 3 segments, the middles lie
        // at 1, 3 and 5 and the ends at 2, 4 and 6.
        middle.t = t0 + (i + 0.5) * step;
        end.t = t0 + (i + 1) * step;
        TS_TRY(circle->evaluate(middle.t, middle.point));
        TS_TRY(circle->evaluate(end.t, end.point));
    }
    TS_TRY(buildCurvedChain(span, segments));
    return Status::Ok;
}

} // namespace tessara::mesher
