#pragma once

// The sharp edges of the boundary surface: face edges along which two exterior faces meet at an angle whose cosine
// is at most 0.8. Cuts clip them and add the outlines they leave on the surface.

#include "postgfx/polygon.h"
#include "postgfx/post_display.h"

namespace tessara::postgfx {

class FeatureEdgeDisplay final : public PostDisplay {
public:
    /// Faces that meet at a cosine up to this make an edge sharp.
    static constexpr double kSharpCosine = 0.8;

    explicit FeatureEdgeDisplay(PostModel& model) : PostDisplay(model) {}

    /// Finds the edges of the exterior faces.
    void build();
    /// Finds them again, forgetting what cuts did.
    void rebuild();

    void drawDisplay(PostRenderer& renderer, std::int32_t mode, const double* offset) override;
    std::int32_t kind() const override { return post_display::kFeatureEdges; }

    SegmentList& segments() { return segments_; }
    const SegmentList& segments() const { return segments_; }

private:
    SegmentList segments_;
};

} // namespace tessara::postgfx
