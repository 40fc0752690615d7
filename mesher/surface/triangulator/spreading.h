// Moving a new apex away from the front edges that face it.
#pragma once

#include "mesher/surface/triangulator/front.h"

namespace tessara::mesher::triangulator {

/// The front edges within `radius` of a point that lie ahead of the frame's edge and run against it, ascending by id.
Status facingEdgesNear(const Front& front, const EdgeFrame& frame, const Point3& point, double radius,
                       PointerList<MBE1>& facing);

/// The surface point, in a square of width `size / 2` about the apex, that is farthest from the facing edges within
/// three times `size`. Nothing when there are none, or too many. The same situation always gives the same point.
Status spreadApex(const Front& front, const EdgeFrame& frame, const Spot& apex, double size,
                  std::optional<SurfacePoint>& spread);

/// Offers `accept(SurfacePoint, bool& accepted)` a spread apex and, if it declines, one that has moved half as far.
template <class Accept>
Status trySpreading(const Front& front, const EdgeFrame& frame, const Spot& apex, Accept accept) {
    const double height = apex.position.distance(frame.mid.position);
    for (const double size : {height, height / 2.0}) {
        std::optional<SurfacePoint> spread;
        TS_TRY(spreadApex(front, frame, apex, size, spread));
        if (!spread)
            break;
        bool accepted = false;
        TS_TRY(accept(*spread, accepted));
        if (accepted)
            break;
    }
    return Status::Ok;
}

} // namespace tessara::mesher::triangulator
