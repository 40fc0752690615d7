#pragma once

// A straight line through the mesh: for every element it passes through, the segments of the line inside that
// element, as segments between vertices on the element's faces, so that positions and values can be read along it.

#include "postgfx/plane_math.h"
#include "postgfx/polygon.h"
#include "postgfx/post_display.h"

#include <cmath>
#include <vector>

namespace tessara::postgfx {

class ProbeLineDisplay final : public PostDisplay {
public:
    /// How near the line a node counts as on it, in the mesh's units.
    static constexpr double kOnLine = 1e-8;

    explicit ProbeLineDisplay(PostModel& model) : PostDisplay(model) {}

    void setProbeLine(const Xyz& point, const Xyz& direction);
    /// Lays the line again through the current coordinates.
    void refresh();

    /// Sends nothing: the segments are for the host to read.
    void drawDisplay(PostRenderer& renderer, std::int32_t mode, const double* offset) override;
    std::int32_t kind() const override { return post_display::kProbeLine; }

    /// The second axis of the line's frame, chosen from the direction alone.
    static Xyz referenceFor(const Xyz& direction);

    SegmentList& segments() { return segments_; }
    const SegmentList& segments() const { return segments_; }

private:
    /// A stretch of the line, by its ends' heights along it.
    struct Span {
        double from;
        double to;
        bool sameAs(const Span& other, double tolerance) const {
            return std::abs(from - other.from) <= tolerance && std::abs(to - other.to) <= tolerance;
        }
    };

    /// Lays the stretches of the line that lie in the element's faces, unless `laid` holds them already; false when
    /// the line lies in none of its faces.
    bool layInFace(std::int32_t element, const std::vector<double>& frame, std::vector<Span>& laid);
    void layAcross(std::int32_t element, const std::vector<double>& frame);

    Xyz point_{};
    Xyz direction_{};
    Xyz reference_{};
    bool hasLine_ = false;
    SegmentList segments_;
};

} // namespace tessara::postgfx
