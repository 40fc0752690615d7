/*
 * Gives a surface clamped knot vectors in both directions. It checks both directions, raises the
 * knots at the range ends to multiplicity equal to the degree, then cuts off what lies outside and
 * shrinks the control net to match. Each trim changes the knots first and then the net.
 */
#include "mesher/nurbs/surf_clamp.h"

#include "mesher/nurbs/surf_conversion.h"

#include <utility>

namespace tessara::mesher {
namespace {

/// Shrinks the net to the size of its trimmed knot vectors, skipping `skipped` control points at the start of
/// `direction`.
bool shrinkNet(ControlSurf& surf, int oldCountU, SurfDirection direction, int skipped) {
    // The knot vectors are already trimmed here, so their counts give the new size, while
    // oldCountU still describes the old net.
    const PoleBlock kept{direction == SurfDirection::U ? skipped : 0, direction == SurfDirection::V ? skipped : 0,
                         surf.uKnots.poleCount(), surf.vKnots.poleCount()};
    // Tested before the cast below, which would turn a negative count into a huge size.
    if (kept.countU <= 0 || kept.countV <= 0)
        return false;
    std::vector<Homogeneous> net(static_cast<std::size_t>(kept.countU) * kept.countV);
    copyPoleBlock(surf.poles, oldCountU, kept, net);
    surf.poles = std::move(net);
    if (surf.box)
        surfControlBox(surf);
    return true;
}

} // namespace

std::optional<ClampState> checkSurfClamp(const ControlSurf& surf, SurfDirection direction, Interval range,
                                         double knotTol) {
    if (checkSurfKnots(surf, direction, knotTol) != KnotFault::None)
        return std::nullopt;
    const KnotVector& knots = surf.knots(direction);
    // The range has to cover the whole domain; this comparison uses no tolerance.
    if (range.min > knots.domainStart() || range.max < knots.domainEnd())
        return std::nullopt;
    return clampState(knots, knotTol);
}

bool trimSurfStart(ControlSurf& surf, SurfDirection direction, double value, double knotTol) {
    const int oldCountU = surf.uKnots.poleCount();
    const auto dropped = trimKnotsStart(surf.knots(direction), value, knotTol);
    // An end that is already clamped drops 0 control points, which still counts as success.
    return dropped && shrinkNet(surf, oldCountU, direction, *dropped);
}

bool trimSurfEnd(ControlSurf& surf, SurfDirection direction, double value, double knotTol) {
    const int oldCountU = surf.uKnots.poleCount();
    // The kept block starts at index 0, so the number dropped is not needed.
    return trimKnotsEnd(surf.knots(direction), value, knotTol) && shrinkNet(surf, oldCountU, direction, 0);
}

SurfClampError nurbsSurfClamp(ControlSurf& surf, Interval u, Interval v, double knotTol) {
    const auto stateU = checkSurfClamp(surf, SurfDirection::U, u, knotTol);
    if (!stateU)
        return SurfClampError::UnusableU;
    const auto stateV = checkSurfClamp(surf, SurfDirection::V, v, knotTol);
    if (!stateV)
        return SurfClampError::UnusableV;
    if (*stateU == ClampState::Clamped && *stateV == ClampState::Clamped)
        return SurfClampError::None;

    // Without a box, the four trims skip recomputing it. Errors from here on do not undo earlier
    // steps.
    surf.box.reset();
    // Trimming needs exactly this multiplicity, so insertions come first. With order 3, knots 0 1
    // 2 3 4 5 and range [2, 3], they give 0 1 2 2 3 3 4 5, and the trims leave 2 2 2 3 3 3.
    const int degreeU = surf.uKnots.order - 1;
    const int degreeV = surf.vKnots.order - 1;
    if (!insertSurfKnotU(surf, u.min, degreeU, knotTol))
        return SurfClampError::InsertUStart;
    if (!insertSurfKnotU(surf, u.max, degreeU, knotTol))
        return SurfClampError::InsertUEnd;
    if (!insertSurfKnotV(surf, v.min, degreeV, knotTol))
        return SurfClampError::InsertVStart;
    if (!insertSurfKnotV(surf, v.max, degreeV, knotTol))
        return SurfClampError::InsertVEnd;
    if (!trimSurfStart(surf, SurfDirection::U, u.min, knotTol))
        return SurfClampError::TrimUStart;
    if (!trimSurfStart(surf, SurfDirection::V, v.min, knotTol))
        return SurfClampError::TrimVStart;
    if (!trimSurfEnd(surf, SurfDirection::U, u.max, knotTol))
        return SurfClampError::TrimUEnd;
    if (!trimSurfEnd(surf, SurfDirection::V, v.max, knotTol))
        return SurfClampError::TrimVEnd;
    surf.needsClampingU = surf.needsClampingV = false;
    return SurfClampError::None;
}

} // namespace tessara::mesher
