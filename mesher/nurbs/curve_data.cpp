/*
 * Refines the knots and control points of a control curve and converts it to one power-basis
 * polynomial per span. nurbsCurveToSegments inserts knots until each span is a Bezier segment,
 * then multiplies each segment's control points by a conversion matrix. Control points stay
 * homogeneous throughout the conversion, so rational and polynomial curves share the same path;
 * the bounding box is where the weights are divided out.
 */
#include "mesher/nurbs/curve_data.h"

#include "mesher/nurbs/power_basis.h"

#include <algorithm>
#include <cstdint>

namespace tessara::mesher {

ControlBox ControlBox::of(std::span<const Homogeneous> poles) {
    // Starting from a control point instead of zeros keeps the origin from stretching a box that
    // does not contain it.
    ControlBox box{poles.front().euclidean(), poles.front().euclidean()};
    for (const Homogeneous& pole : poles) {
        const Point3 p = pole.euclidean();
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    }
    return box;
}

CurveWorkSizes nurbsCurveWorkSizes(const ControlCurve& curve) {
    const KnotVector& knots = curve.knots;
    // An order of 2 or more keeps k - 1 below from being a zero divisor.
    if (knots.order < 2 || knots.poleCount() < knots.order)
        return {};
    const std::int64_t m = knots.size();
    const std::int64_t k = knots.order;
    const std::int64_t d = realsPerPole(curve.descriptor);
    const std::int64_t flatLength = m + knots.poleCount() * d + 6; // knots, control points and their box
    // B bounds the breakpoints, E the reals of the intermediate Bezier form; q is at least 2 here.
    const std::int64_t b = m - 2 * k + 2;
    const std::int64_t e = flatLength + (d + 1) * b * k;
    const std::int64_t q = (m - 2) / (k - 1);
    // For order 4, 11 knots, 7 control points and d = 3, flatLength is 38, b is 5, e is 118 and q
    // is 3, so segmentLength is 115. The four segments of such a clamped curve with simple
    // interior knots take 5 + 16 * 3 = 53 reals.
    return {.segmentLength = static_cast<std::size_t>(e + d * (q - 2) - 6),
            .intWorkLength = static_cast<std::size_t>(std::max(2 * b + 2, k) + 16),
            .realWorkLength = static_cast<std::size_t>(e + std::max(b + 2 * e, k * k))};
}

std::size_t segmentFormLength(const SegmentCurve& curve) {
    return curve.breakpoints.size() + curve.coefficients.size() * realsPerPole(curve.descriptor);
}

void copyCurveDescriptor(const CurveDescriptor& source, CurveDescriptor& destination) {
    destination = source;
}

KnotFault checkCurveKnots(const ControlCurve& curve, double knotTol) {
    return std::ssize(curve.poles) == curve.knots.poleCount() ? checkKnots(curve.knots, knotTol) : KnotFault::Malformed;
}

void controlPolygonBox(ControlCurve& curve) {
    curve.box = ControlBox::of(curve.poles);
}

bool insertKnot(ControlCurve& curve, double value, int multiplicity, double knotTol) {
    const auto insertion = insertionUpTo(curve.knots, value, multiplicity, knotTol);
    if (!insertion)
        return false;
    // The control points come first because insertPoles needs the knots as they were before the
    // insertion.
    curve.poles = insertPoles(curve.knots, {&*insertion, 1}, curve.poles);
    curve.knots = withKnotsInserted(curve.knots, {&*insertion, 1});
    if (curve.box)
        controlPolygonBox(curve);
    return true;
}

std::optional<SegmentCurve> nurbsCurveToSegments(const ControlCurve& curve, double knotTol) {
    if (checkCurveKnots(curve, knotTol) != KnotFault::None)
        return std::nullopt;
    const int order = curve.knots.order;
    const std::vector<KnotRun> runs = distinctKnots(curve.knots, knotTol);
    if (!isDecomposable(runs, order))
        return std::nullopt;

    std::vector<KnotInsertion> insertions = bezierInsertions(runs, order);
    locateSpans(curve.knots, insertions, knotTol);
    const std::vector<Homogeneous> bezier = insertPoles(curve.knots, insertions, curve.poles);

    SegmentCurve result{order, bezierBreakpoints(withKnotsInserted(curve.knots, insertions)), {}, {}};
    copyCurveDescriptor(curve.descriptor, result.descriptor);
    const std::size_t segments = result.segmentCount();
    // Two cubic segments have 7 Bezier control points, read from positions 0 and 3, and become 8
    // coefficient vectors, written from positions 0 and 4.
    result.coefficients.resize(segments * order);
    const std::vector<double> toPower = bezierToPowerMatrix(order);
    // Neighbouring Bezier segments share a control point.
    for (std::size_t j = 0; j < segments; ++j)
        blockProductLeft(toPower, order, std::span(bezier).subspan(j * (order - 1), order),
                         std::span(result.coefficients).subspan(j * order, order));
    return result;
}

} // namespace tessara::mesher
