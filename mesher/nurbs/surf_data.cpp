/*
 * Bounds the array sizes of a surface conversion, and holds the checks and copies on control nets
 * that the conversion shares. For the sizes, each direction is first checked and its knot runs
 * counted; the two counts are then combined into lengths. The net is stored row by row along u,
 * which the block copy relies on.
 */
#include "mesher/nurbs/surf_data.h"

#include "mesher/nurbs/kernel_arrays.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tessara::mesher {

namespace {

/// What the knot vector of one direction adds to the work sizes.
struct DirectionSizes {
    std::int64_t spans = 0;      ///< Closed knot runs.
    std::int64_t insertions = 0; ///< Knots that raise every closed run to the order.
};

SurfKnotError checkDirection(const ControlSurf& surf, SurfDirection direction, double knotTol, DirectionSizes& sizes) {
    const bool alongU = direction == SurfDirection::U;
    switch (checkSurfKnots(surf, direction, knotTol)) {
    case KnotFault::Malformed:
        return SurfKnotError::Malformed;
    case KnotFault::DegenerateRange:
        return alongU ? SurfKnotError::DegenerateU : SurfKnotError::DegenerateV;
    case KnotFault::Decreasing:
        return alongU ? SurfKnotError::DecreasingU : SurfKnotError::DecreasingV;
    case KnotFault::None:
        break;
    }
    const int order = surf.knots(direction).order;
    const std::vector<KnotRun> runs = surfDistinctKnots(surf, direction, knotTol);
    // The last run is never closed by a following one, so it is neither checked nor counted.
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        // The first run is exempt, as a clamped end repeats its knot `order` times. An interior
        // run may reach order - 1 at most.
        if (i > 0 && runs[i].multiplicity >= order)
            return alongU ? SurfKnotError::RepeatedU : SurfKnotError::RepeatedV;
        // Order 4 with knots 0 0 0 0 1 2 2 2 2 has runs of 4, 1 and 4. The first two count, giving
        // 0 + 3 insertions and 2 spans.
        sizes.insertions += order - runs[i].multiplicity;
        ++sizes.spans;
    }
    return SurfKnotError::None;
}

} // namespace

SurfWorkSizes nurbsSurfWorkSizes(const ControlSurf& surf, double knotTol) {
    DirectionSizes alongU, alongV;
    for (const auto& [direction, sizes] : {std::pair{SurfDirection::U, &alongU}, std::pair{SurfDirection::V, &alongV}})
        if (const SurfKnotError error = checkDirection(surf, direction, knotTol, *sizes); error != SurfKnotError::None)
            return {error};

    // The flat control form: both knot vectors, d reals for each control point, and the box.
    const std::int64_t mU = surf.uKnots.size(), mV = surf.vKnots.size();
    // The counts are widened to 64 bits before they are multiplied, since a product of two int
    // counts may not fit an int.
    const std::int64_t kU = surf.uKnots.order, kV = surf.vKnots.order;
    const std::int64_t nU = surf.uKnots.poleCount(), nV = surf.vKnots.poleCount();
    const std::int64_t d = realsPerPole(surf.descriptor);
    const std::int64_t flatLength = mU + mV + d * nU * nV + 6;

    // Bounds the number of breakpoints. The 9 knots above with 3 insertions give (9 + 3 - 2) / 3 =
    // 3, for the breakpoints 0, 1 and 2.
    const std::int64_t cu = (mU + alongU.insertions - 2) / (kU - 1);
    const std::int64_t cv = (mV + alongV.insertions - 2) / (kV - 1);
    const std::int64_t refinedNet = (nU + alongU.insertions) * (nV + alongV.insertions) * d;
    const std::int64_t copyLength = std::max(
        {cu + cv + refinedNet + 6, (mU + alongU.insertions) + (mV + alongV.insertions) + refinedNet + 6, flatLength});
    // Patches do not share edges as the net does, so a row and a column are added for each of the
    // cu - 2 and cv - 2 inner breakpoints. With those knots both ways, 5 x 5 poles and d = 3, this
    // is 9 * 9 * 3 + 3 + 3 + 6 = 255.
    const std::int64_t patchLength =
        std::max((nU + alongU.insertions + cu - 2) * (nV + alongV.insertions + cv - 2) * d + cu + cv + 6, copyLength);
    const std::int64_t innerU = alongU.spans - 1, innerV = alongV.spans - 1;
    // The 1 keeps the length above zero when there are no inner breakpoints.
    const std::int64_t intWorkLength = std::max({std::int64_t{1}, 2 * innerU, 2 * innerV, kU, kV});
    const std::int64_t realWorkLength =
        2 * std::max({std::int64_t{1}, innerU, innerV, innerU + innerV + kU * kU + kU * kV + kV * kV + 1});
    return {SurfKnotError::None, static_cast<std::size_t>(copyLength), static_cast<std::size_t>(patchLength),
            static_cast<std::size_t>(intWorkLength), static_cast<std::size_t>(realWorkLength)};
}

std::size_t patchFormLength(const PatchSurf& surf) {
    // This is the actual length, not a bound: 2 x 2 patches of order 4 take 3 + 3 + 64 * 3 = 198
    // reals when not rational.
    return surf.uBreakpoints.size() + surf.vBreakpoints.size() +
           surf.coefficients.size() * realsPerPole(surf.descriptor);
}

void copySurf(const ControlSurf& source, ControlSurf& destination) {
    destination = source;
}

void copySurfDescriptor(const SurfDescriptor& source, SurfDescriptor& destination) {
    destination = source;
}

KnotFault checkSurfKnots(const ControlSurf& surf, SurfDirection direction, double knotTol) {
    // The net depends on both knot vectors, so a wrong size is reported whichever direction is
    // asked for.
    if (std::ssize(surf.poles) != static_cast<std::ptrdiff_t>(surf.uKnots.poleCount()) * surf.vKnots.poleCount())
        return KnotFault::Malformed;
    return checkKnots(surf.knots(direction), knotTol);
}

std::vector<KnotRun> surfDistinctKnots(const ControlSurf& surf, SurfDirection direction, double knotTol) {
    return distinctKnots(surf.knots(direction), knotTol);
}

void surfControlBox(ControlSurf& surf) {
    surf.box = ControlBox::of(surf.poles);
}

void copyPoleBlock(std::span<const Homogeneous> net, int netCountU, const PoleBlock& block,
                   std::span<Homogeneous> destination) {
    // In a net 7 wide, the block {3, 3, 4, 4} is read from 3 * 7 + 3 = 24, then from 31, and
    // written to 0, then to 4. The block must lie inside the net, and the destination must hold
    // countU * countV poles.
    for (std::ptrdiff_t j = 0; j < block.countV; ++j)
        copyReals(net.subspan((block.firstV + j) * netCountU + block.firstU, block.countU),
                  destination.subspan(j * block.countU));
}

} // namespace tessara::mesher
