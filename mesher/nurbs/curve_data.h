#pragma once

#include "mesher/nurbs/knot_vector.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tessara::mesher {

/// The box of a set of control points, their weights divided out.
struct ControlBox {
    Point3 min;
    Point3 max;

    /// `poles` must not be empty.
    static ControlBox of(std::span<const Homogeneous> poles);
};

/// What a curve keeps through clamping and conversion.
struct CurveDescriptor {
    bool rational = false;
    bool closed = false;
};

/// A NURBS curve given by knots and control points.
struct ControlCurve {
    KnotVector knots;
    std::vector<Homogeneous> poles;
    CurveDescriptor descriptor;
    bool needsClamping = false;
    std::optional<ControlBox> box; ///< Once controlPolygonBox has set it, knot insertion and trimming renew it.
};

/// A curve as one polynomial for each knot span, in the local parameter (t - span start) / span length.
struct SegmentCurve {
    int order = 0;
    std::vector<double> breakpoints;       ///< Increasing; the first and the last are the parameter range.
    std::vector<Homogeneous> coefficients; ///< `order` for each segment, highest power first.
    CurveDescriptor descriptor;

    int segmentCount() const { return static_cast<int>(breakpoints.size()) - 1; }
    std::span<const Homogeneous> segment(int index) const {
        return std::span(coefficients).subspan(static_cast<std::size_t>(index) * order, order);
    }
};

/// Reals for each control point or coefficient vector when the curve is laid out flat: x, y, z, and w when rational.
inline int realsPerPole(const CurveDescriptor& descriptor) {
    return descriptor.rational ? 4 : 3;
}

/// The lengths of the flat arrays that a conversion of the curve needs, counted in reals or integers: upper bounds
/// taken from the knot and control point counts alone, so that storage can be had before any work is done.
struct CurveWorkSizes {
    std::size_t segmentLength = 0; ///< The segment form: breakpoints, then d reals for each coefficient vector.
    std::size_t intWorkLength = 0; ///< The conversion's integers, its intermediate curve's 16 words first.
    std::size_t realWorkLength = 0;
};

/// All zero for a curve with an order below 2 or fewer control points than its order, which has no segment.
CurveWorkSizes nurbsCurveWorkSizes(const ControlCurve& curve);

/// The number of reals of the flat segment form: b breakpoints, then s k coefficient vectors of d reals.
std::size_t segmentFormLength(const SegmentCurve& curve);

/// Copies what describes the curve beyond its knots and control points.
void copyCurveDescriptor(const CurveDescriptor& source, CurveDescriptor& destination);

/// checkKnots, and Malformed also when the number of control points does not go with the knots.
KnotFault checkCurveKnots(const ControlCurve& curve, double knotTol);

void controlPolygonBox(ControlCurve& curve);

/// Raises `value` to the given knot multiplicity without changing the curve; see insertionUpTo for when it fails.
[[nodiscard]] bool insertKnot(ControlCurve& curve, double value, int multiplicity, double knotTol);

/// Converts a clamped curve. Nothing when its knots are faulty or unclamped, or an interior one is repeated `order`
/// times.
std::optional<SegmentCurve> nurbsCurveToSegments(const ControlCurve& curve, double knotTol);

} // namespace tessara::mesher
