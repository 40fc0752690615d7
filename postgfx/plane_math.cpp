/*
 * Builds the axes of a plane's frame and converts node positions into it. The third number of each
 * converted node is its height, which NodeField::heights reads with stride 3 and offset 2.
 */
#include "postgfx/plane_math.h"

namespace tessara::postgfx {

bool PlaneFrame::build(const Xyz& origin, const Xyz& normal, const Xyz& reference) {
    origin_ = origin;
    if (length(normal) == 0.0)
        return false;
    axes_[2] = unitOrZero(normal);
    const Xyz first = cross(reference, axes_[2]);
    // Zero when the reference is parallel to the normal or is itself zero.
    if (length(first) == 0.0)
        return false;
    axes_[0] = unitOrZero(first);
    // Normal (0,0,2) with reference (0,1,0) gives the axes (1,0,0), (0,1,0) and (0,0,1).
    axes_[1] = unitOrZero(cross(axes_[2], axes_[0]));
    return true;
}

std::vector<double> PlaneFrame::frameCoordinates(const double* coordinates, std::int32_t nodeCount) const {
    std::vector<double> frame(3 * static_cast<std::size_t>(nodeCount));
    for (std::int32_t i = 0; i < nodeCount; ++i) {
        const double* p = coordinates + 3 * static_cast<std::ptrdiff_t>(i);
        const Xyz f = toFrame({p[0], p[1], p[2]});
        for (int k = 0; k < 3; ++k)
            frame[3 * static_cast<std::size_t>(i) + static_cast<std::size_t>(k)] = f[k];
    }
    return frame;
}

} // namespace tessara::postgfx
