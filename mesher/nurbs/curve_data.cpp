#include "mesher/nurbs/curve_data.h"

#include "mesher/nurbs/power_basis.h"

#include <algorithm>

namespace tessara::mesher {

ControlBox ControlBox::of(std::span<const Homogeneous> poles) {
    ControlBox box{poles.front().euclidean(), poles.front().euclidean()};
    for (const Homogeneous& pole : poles) {
        const Point3 p = pole.euclidean();
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    }
    return box;
}

std::size_t nurbsCurveWorkSizes(const ControlCurve& curve) {
    const KnotVector& knots = curve.knots;
    if (knots.order < 1 || knots.poleCount() < knots.order)
        return 0;
    return static_cast<std::size_t>(knots.poleCount() - knots.order + 1) * knots.order;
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

    SegmentCurve result{
        order, bezierBreakpoints(withKnotsInserted(curve.knots, insertions)), {}, curve.rational, curve.closed};
    const std::size_t segments = result.segmentCount();
    result.coefficients.resize(segments * order);
    const std::vector<double> toPower = bezierToPowerMatrix(order);
    // Neighbouring Bezier segments share a control point.
    for (std::size_t j = 0; j < segments; ++j)
        blockProductLeft(toPower, order, std::span(bezier).subspan(j * (order - 1), order),
                         std::span(result.coefficients).subspan(j * order, order));
    return result;
}

} // namespace tessara::mesher
