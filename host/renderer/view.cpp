/*
 * Fits an orthographic camera to a set of points and maps points through it. `looking` builds an
 * orthonormal basis, measures the points along it, and from those extents sets the target, scale
 * and reach that `toScreen` and `eye` read afterwards.
 */
#include "host/renderer/view.h"

#include "host/renderer/vector_math.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace tessara::host {

View View::threeQuarter(std::span<const Xyz> points, int width, int height, double margin, const Xyz& towardViewer) {
    return looking(towardViewer, {0, 0, 1}, points, width, height, margin);
}

View View::looking(const Xyz& towardViewer, const Xyz& up, std::span<const Xyz> points, int width, int height,
                   double margin) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("a view needs a frame of at least one pixel");
    View view;
    view.width_ = width;
    view.height_ = height;
    view.back_ = normalised(towardViewer);
    Xyz right = cross(up, view.back_);
    // With `up` and the view both along +z the cross product is zero; the fallback gives right =
    // -y, and so +x at the top of the frame.
    if (length(right) < 1e-9) // looking straight along `up`: any right angle to it will do
        right = cross({1, 0, 0}, view.back_);
    view.right_ = normalised(right);
    view.up_ = cross(view.back_, view.right_);

    constexpr double kHuge = std::numeric_limits<double>::max();
    double low[3] = {kHuge, kHuge, kHuge}, high[3] = {-kHuge, -kHuge, -kHuge};
    for (const Xyz& p : points) {
        const double along[3] = {dot(p, view.right_), dot(p, view.up_), dot(p, view.back_)};
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], along[axis]);
            high[axis] = std::max(high[axis], along[axis]);
        }
    }
    if (points.empty())
        std::fill_n(low, 3, 0.0), std::fill_n(high, 3, 0.0);
    // The centre of the box in view axes, not the mean of the points, turned back into the part's
    // coordinates.
    Xyz middle{};
    for (int axis = 0; axis < 3; ++axis)
        middle = middle + (0.5 * (low[axis] + high[axis])) * (axis == 0   ? view.right_
                                                              : axis == 1 ? view.up_
                                                                          : view.back_);
    view.target_ = middle;

    // For 800 by 600 and a margin of 0.06 the border is 36, leaving 728 by 528; a part 10 across
    // and 4 tall gets min(72.8, 132) = 72.8 pixels a unit.
    const double border = margin * std::min(width, height);
    const double across = std::max(high[0] - low[0], 0.0), tall = std::max(high[1] - low[1], 0.0);
    const double room = std::max(width - 2 * border, 1.0), headroom = std::max(height - 2 * border, 1.0);
    // An extent of zero sets no limit; if both are zero, the scale falls back to 1.
    const double fit = std::min(across > 0 ? room / across : kHuge, tall > 0 ? headroom / tall : kHuge);
    view.scale_ = fit == kHuge ? 1.0 : fit;
    view.reach_ = std::max({across, tall, high[2] - low[2], 1e-12});
    return view;
}

// The target lands mid-frame at depth 0. Up is subtracted because screen y runs down, and depth is
// negated because `back_` points at the viewer.
Xyz View::toScreen(const Xyz& point) const {
    const Xyz d = point - target_;
    return {0.5 * width_ + scale_ * dot(d, right_), 0.5 * height_ - scale_ * dot(d, up_), -dot(d, back_)};
}

// The fitted points lie within half a reach of the target in depth, so four reaches is well in
// front of them.
Xyz View::eye() const {
    return target_ + (4.0 * reach_) * back_;
}

} // namespace tessara::host
