#pragma once

#include "mesher/nurbs/breakpoints.h"
#include "mesher/nurbs/curve_data.h"
#include "mesher/nurbs/knot_vector.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tessara::mesher {

enum class SurfDirection { U, V };

inline double& parameterAlong(SurfDirection direction, Uv& uv) {
    return direction == SurfDirection::U ? uv.u : uv.v;
}

/// A side of the parameter rectangle. The values are its digit in CollapsedSides.
enum class SurfSide { VFirst = 1000, VLast = 100, UFirst = 10, ULast = 1 };

inline constexpr std::array kSurfSides{SurfSide::VFirst, SurfSide::VLast, SurfSide::UFirst, SurfSide::ULast};

/// The parameter that is constant along a side.
constexpr SurfDirection fixedDirection(SurfSide side) {
    return side == SurfSide::UFirst || side == SurfSide::ULast ? SurfDirection::U : SurfDirection::V;
}
constexpr bool isFirstSide(SurfSide side) {
    return side == SurfSide::UFirst || side == SurfSide::VFirst;
}

/// The sides that collapse to a point, as a decimal number with the digit 1 for each: 1100 for a sphere's two poles.
struct CollapsedSides {
    int digits = 0;

    bool any() const { return digits != 0; }
    bool has(SurfSide side) const { return digits / static_cast<int>(side) % 10 == 1; }
    void add(SurfSide side) { digits += has(side) ? 0 : static_cast<int>(side); }
};

/// The directions in which the two opposite sides coincide.
struct ClosedCode {
    bool u = false;
    bool v = false;

    bool any() const { return u || v; }
};

/// What a surface keeps through clamping and conversion.
struct SurfDescriptor {
    bool rational = false;
    ClosedCode declaredClosed; ///< As the surface's source says; a closest point on such a seam is searched again.
    ClosedCode closedCode;     ///< As measured on the patches by their owner.
    CollapsedSides sideCode;
};

/// A NURBS surface given by two knot vectors and a control net.
struct ControlSurf {
    KnotVector uKnots;
    KnotVector vKnots;
    std::vector<Homogeneous> poles; ///< The u index runs fastest.
    SurfDescriptor descriptor;
    bool needsClampingU = false;
    bool needsClampingV = false;
    std::optional<ControlBox> box; ///< Once surfControlBox has set it, knot insertion and trimming renew it.

    const KnotVector& knots(SurfDirection direction) const { return direction == SurfDirection::U ? uKnots : vKnots; }
    KnotVector& knots(SurfDirection direction) { return direction == SurfDirection::U ? uKnots : vKnots; }
};

/// One polynomial patch in the local parameters (s, t): orderV lines of orderU coefficients, highest powers first.
struct Patch {
    std::span<const Homogeneous> coefficients;
    int orderU;
    int orderV;

    /// The polynomial in s that multiplies t^(orderV - 1 - index).
    std::span<const Homogeneous> line(int index) const {
        return coefficients.subspan(static_cast<std::size_t>(index) * orderU, orderU);
    }
};

/// A surface as one polynomial patch for each pair of knot spans.
struct PatchSurf {
    int orderU = 0;
    int orderV = 0;
    std::vector<double> uBreakpoints; ///< Increasing; the first and the last are the parameter range.
    std::vector<double> vBreakpoints;
    std::vector<Homogeneous> coefficients; ///< Patch after patch, the u span running fastest.
    SurfDescriptor descriptor;

    UvRange range() const { return {rangeOf(uBreakpoints), rangeOf(vBreakpoints)}; }
    Interval range(SurfDirection direction) const {
        return rangeOf(direction == SurfDirection::U ? uBreakpoints : vBreakpoints);
    }
    /// The value of the parameter that is constant along the side.
    double sideValue(SurfSide side) const {
        const auto [first, last] = range(fixedDirection(side));
        return isFirstSide(side) ? first : last;
    }
    Patch patch(int uSpan, int vSpan) const {
        const std::size_t size = static_cast<std::size_t>(orderU) * orderV;
        const std::size_t index = vSpan * (uBreakpoints.size() - 1) + uSpan;
        return {std::span(coefficients).subspan(index * size, size), orderU, orderV};
    }
};

enum class SurfKnotError {
    None = 0,
    DegenerateU = 1,
    DecreasingU = 2,
    DegenerateV = 3,
    DecreasingV = 4,
    RepeatedU = 5, ///< An interior knot is repeated `order` times or more.
    RepeatedV = 6,
    Malformed = 7, ///< An order below 2, or counts of knots and control points that do not go together.
};

/// The lengths of the flat arrays that a conversion of the surface needs, counted in reals or integers: upper bounds,
/// since they raise every knot run to full order, one more than the conversion inserts.
struct SurfWorkSizes {
    SurfKnotError error = SurfKnotError::None;
    std::size_t copyLength = 0;  ///< The working copy of the control form that the conversion refines.
    std::size_t patchLength = 0; ///< The patch form: both breakpoint lists, then d reals for each coefficient.
    std::size_t intWorkLength = 0;
    std::size_t realWorkLength = 0;
};

/// Checks both knot vectors and tells how large the arrays of the conversion will be. On an error only `error` is set.
SurfWorkSizes nurbsSurfWorkSizes(const ControlSurf& surf, double knotTol);

/// Reals for each control point or coefficient when the surface is laid out flat: x, y, z, and w when rational.
inline int realsPerPole(const SurfDescriptor& descriptor) {
    return descriptor.rational ? 4 : 3;
}

/// The number of reals of the flat patch form.
std::size_t patchFormLength(const PatchSurf& surf);

/// Makes `destination` a copy of `source`, reusing its storage.
void copySurf(const ControlSurf& source, ControlSurf& destination);

/// Copies what a surface keeps through clamping and conversion.
void copySurfDescriptor(const SurfDescriptor& source, SurfDescriptor& destination);

/// checkKnots for one direction, and Malformed also when the size of the net does not go with the knots.
KnotFault checkSurfKnots(const ControlSurf& surf, SurfDirection direction, double knotTol);

std::vector<KnotRun> surfDistinctKnots(const ControlSurf& surf, SurfDirection direction, double knotTol);

void surfControlBox(ControlSurf& surf);

/// A rectangle of a control net, by its first control point and its size.
struct PoleBlock {
    int firstU;
    int firstV;
    int countU;
    int countV;
};

/// Copies a block out of a net with `netCountU` control points along u; the copy has no gaps.
void copyPoleBlock(std::span<const Homogeneous> net, int netCountU, const PoleBlock& block,
                   std::span<Homogeneous> destination);

} // namespace tessara::mesher
