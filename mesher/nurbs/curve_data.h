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

/// A NURBS curve given by knots and control points.
struct ControlCurve {
    KnotVector knots;
    std::vector<Homogeneous> poles;
    bool rational = false;
    bool closed = false;
    bool needsClamping = false;
    std::optional<ControlBox> box; ///< Once controlPolygonBox has set it, knot insertion and trimming renew it.
};

/// A curve as one polynomial for each knot span, in the local parameter (t - span start) / span length.
struct SegmentCurve {
    int order = 0;
    std::vector<double> breakpoints;       ///< Increasing; the first and the last are the parameter range.
    std::vector<Homogeneous> coefficients; ///< `order` for each segment, highest power first.
    bool rational = false;
    bool closed = false;

    int segmentCount() const { return static_cast<int>(breakpoints.size()) - 1; }
    std::span<const Homogeneous> segment(int index) const {
        return std::span(coefficients).subspan(static_cast<std::size_t>(index) * order, order);
    }
};

/// An upper bound of the coefficient vectors in the segment form, reached when no interior knot is repeated; 0 for a
/// curve with too few knots for its order.
std::size_t nurbsCurveWorkSizes(const ControlCurve& curve);

/// checkKnots, and Malformed also when the number of control points does not go with the knots.
KnotFault checkCurveKnots(const ControlCurve& curve, double knotTol);

void controlPolygonBox(ControlCurve& curve);

/// Raises `value` to the given knot multiplicity without changing the curve; see insertionUpTo for when it fails.
[[nodiscard]] bool insertKnot(ControlCurve& curve, double value, int multiplicity, double knotTol);

/// Converts a clamped curve. Nothing when its knots are faulty or unclamped, or an interior one is repeated `order`
/// times.
std::optional<SegmentCurve> nurbsCurveToSegments(const ControlCurve& curve, double knotTol);

} // namespace tessara::mesher
