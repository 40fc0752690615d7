#pragma once

// An orthographic view of a part, fitted to a frame of pixels.

#include "interfaces/xyz.h"

#include <span>

namespace tessara::host {

/// Screen x runs right and screen y down, both in pixels of the frame; depth is in the part's units along the line
/// of sight and grows away from the viewer.
/// Toward the viewer of a three-quarter view from the front (-y), the right (+x) and above (+z), as parts are drawn
/// for a report.
inline constexpr Xyz kThreeQuarterView{1.0, -1.4, 1.1};

/// The share of a frame's smaller side that is left free around the part.
inline constexpr double kFrameMargin = 0.06;

class View {
public:
    /// Seen along kThreeQuarterView, or `towardViewer`, with +z up, and scaled so that the points just fit the frame
    /// inside a margin (a share of the smaller side). Throws std::invalid_argument for a frame without pixels.
    static View threeQuarter(std::span<const Xyz> points, int width, int height, double margin = kFrameMargin,
                             const Xyz& towardViewer = kThreeQuarterView);
    /// Looking along `towardViewer` reversed, with `up` as near the top of the frame as it can be.
    static View looking(const Xyz& towardViewer, const Xyz& up, std::span<const Xyz> points, int width, int height,
                        double margin);

    Xyz toScreen(const Xyz& point) const;
    /// A unit vector from the part toward the viewer.
    const Xyz& towardViewer() const { return back_; }
    /// Unit vectors along screen x and against screen y, in the part's coordinates.
    const Xyz& right() const { return right_; }
    const Xyz& up() const { return up_; }
    /// The point of the part that lies at the middle of the frame.
    const Xyz& target() const { return target_; }
    /// A point on the viewer's side of the part, on the line of sight through the target.
    Xyz eye() const;
    /// Pixels for one unit of the part.
    double scale() const { return scale_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    Xyz right_{1, 0, 0};
    Xyz up_{0, 1, 0};
    Xyz back_{0, 0, 1};
    Xyz target_{};
    double scale_ = 1.0;
    double reach_ = 1.0; ///< Half the largest extent of the points.
    int width_ = 1;
    int height_ = 1;
};

} // namespace tessara::host
