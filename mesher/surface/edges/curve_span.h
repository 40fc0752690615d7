// Cutting the stretch of a model edge between two nodes into mesh edges.
#pragma once

#include "mesher/entities/mbe1.h"
#include "mesher/geometry/curve.h"

#include <span>

namespace tessara::mesher {

struct SpanEnd {
    MBE0* node = nullptr;
    /// Where the span ends on the curve. The node of a merged or inexact vertex lies beside that.
    CurvePoint place;
};

/// The new mesh edges run from `start` to `end`, and are appended to the list that `edge`, a master, already has. The
/// two ends may be one node.
struct CurveSpan {
    MeshAttData& edge;
    const Curve& curve;
    SpanEnd start;
    SpanEnd end;

    bool isLoop() const { return start.node == end.node; }
};

/// Equal straight segments, as near to the local size as a whole number of them comes.
Status meshStraightLine(const CurveSpan& span);
/// Equal curved segments, within both the local size and the angle limit. The curve is a `CircularCurve`.
Status meshCircularLine(const CurveSpan& span);
/// Pieces of equal arc length, halved until each is close to the curve and has a well-placed mid-side point.
Status meshGeneralCurve(const CurveSpan& span);

// What the three share.

/// The element size, or less along a narrow face.
double localEdgeSize(MeshAttData& edge);

/// The whole number of segments of the local size nearest to `length`; at least one.
int nearestSegmentCount(MeshAttData& edge, double length);

/// Two mesh edges must not join the same nodes. Where a `count` of 1 would do that, the longer of the two is halved:
/// the existing edge by a split, or the span by a `count` of 2.
Status avoidDoubleEdge(const CurveSpan& span, double length, int& count);

Status appendStraightEdge(const CurveSpan& span, MBE0& from, MBE0& to);

/// A curved segment of a span; it starts where the one before it ends.
struct CurvedSegment {
    CurvePoint middle;
    CurvePoint end; ///< not read for the last segment, which ends at the span's node
};

/// Makes the nodes and curved edges of the segments, then repairs those at merged vertices.
Status buildCurvedChain(const CurveSpan& span, std::span<const CurvedSegment> segments);

/// A merged vertex lies off the curve, which bends the segment at it. Splits that segment while it is long, then draws
/// its mid-side point toward the chord, until the distortion is acceptable. Either edge may be null.
Status repairSpanEndEdges(MBE1* atStart, MBE1* atEnd);

} // namespace tessara::mesher
