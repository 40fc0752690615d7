#include "mesher/nurbs/surf_data.h"

#include "mesher/nurbs/kernel_arrays.h"

namespace tessara::mesher {

SurfWorkSizes nurbsSurfWorkSizes(const ControlSurf& surf, double knotTol) {
    std::size_t patchLength = 1;
    for (SurfDirection direction : {SurfDirection::U, SurfDirection::V}) {
        const bool alongU = direction == SurfDirection::U;
        switch (checkSurfKnots(surf, direction, knotTol)) {
        case KnotFault::Malformed:
            return {SurfKnotError::Malformed};
        case KnotFault::DegenerateRange:
            return {alongU ? SurfKnotError::DegenerateU : SurfKnotError::DegenerateV};
        case KnotFault::Decreasing:
            return {alongU ? SurfKnotError::DecreasingU : SurfKnotError::DecreasingV};
        case KnotFault::None:
            break;
        }
        const int order = surf.knots(direction).order;
        const std::vector<KnotRun> runs = surfDistinctKnots(surf, direction, knotTol);
        for (std::size_t i = 1; i + 1 < runs.size(); ++i)
            if (runs[i].multiplicity >= order)
                return {alongU ? SurfKnotError::RepeatedU : SurfKnotError::RepeatedV};
        patchLength *= (runs.size() - 1) * order;
    }
    return {SurfKnotError::None, patchLength};
}

KnotFault checkSurfKnots(const ControlSurf& surf, SurfDirection direction, double knotTol) {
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
    for (std::ptrdiff_t j = 0; j < block.countV; ++j)
        copyReals(net.subspan((block.firstV + j) * netCountU + block.firstU, block.countU),
                  destination.subspan(j * block.countU));
}

} // namespace tessara::mesher
