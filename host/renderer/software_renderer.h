#pragma once

// The renderer that the display models draw with, without a display or a graphics card: it keeps what they send and
// rasterises it, lit and depth-tested, into an image.

#include "host/renderer/colour.h"
#include "host/renderer/raster.h"
#include "host/renderer/view.h"
#include "interfaces/postgfx.h"

#include <cstddef>
#include <vector>

namespace tessara::host {

/// The host argument of `setColourScale` that reverses the scale, so that the lowest value stands out.
inline constexpr std::int32_t kReversedColourScale = 1;

struct RenderSettings {
    /// Samples along each side of a pixel; their mean is the pixel.
    int samplesPerSide = 3;
    Rgb background{1.0f, 1.0f, 1.0f};
    /// Polygons without values.
    Rgb surface{0.70f, 0.72f, 0.75f};
    Rgb lines{0.08f, 0.08f, 0.10f};
    /// In pixels.
    double lineWidth = 1.5;
    /// Corners of triangles that meet at a smaller angle share one normal, so curved faces shade smoothly while edges
    /// stay sharp.
    double creaseDegrees = 35.0;
};

class SoftwareRenderer final : public PostRenderer {
public:
    explicit SoftwareRenderer(const View& view, const RenderSettings& settings = {});

    void drawSegment(const Xyz& from, const Xyz& to) override;
    void getEyePoint(Xyz& point) override { point = view_.eye(); }
    void getTargetPoint(Xyz& point) override { point = view_.target(); }
    /// Polygons are split into a fan from their first corner; those of fewer than three corners draw nothing.
    void drawPolygon(std::span<const Xyz> positions, std::span<const Xyz> vectors) override;
    // Everything is kept until `render`, which orders it by depth, so a group needs no state of its own.
    void beginExteriorFaces() override {}
    void beginGroup() override {}
    void drawColouredTriangle(const std::array<Xyz, 3>& corners, const std::array<double, 3>& scaledValues,
                              const std::array<Xyz, 3>* vectors) override;
    /// Ten bands over 0 to 9 or five over 0 to 4; kReversedColourScale reverses them. Other types change nothing.
    void setColourScale(std::int32_t scaleType, std::int32_t hostArgument) override;
    void project(const Xyz& point, Xyz& screen) override { screen = view_.toScreen(point); }

    /// The colour of the polygons that come without values from now on.
    void setSurfaceColour(const Rgb& colour) { surface_ = colour; }
    const ColourScale& colourScale() const { return scale_; }
    const View& view() const { return view_; }
    /// What has been sent so far; degenerate triangles count too.
    std::size_t triangleCount() const { return triangles_.size(); }
    std::size_t segmentCount() const { return segments_.size(); }

    /// Everything sent so far, in a frame of the view's size.
    Image render() const;

private:
    struct Triangle {
        std::array<Xyz, 3> corners;
        std::array<double, 3> scaledValues;
        bool isColoured;
        Rgb colour; ///< Without values.
    };
    struct Segment {
        Xyz from;
        Xyz to;
    };

    std::vector<std::array<Xyz, 3>> cornerNormals() const;

    View view_;
    RenderSettings settings_;
    ColourScale scale_;
    Rgb surface_;
    std::vector<Triangle> triangles_;
    std::vector<Segment> segments_;
};

} // namespace tessara::host
