#include "host/renderer/software_renderer.h"

#include "host/renderer/vector_math.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace tessara::host {
namespace {

struct PositionHash {
    std::size_t operator()(const Xyz& p) const {
        std::size_t hash = 0;
        for (const double c : p)
            hash = hash * 1099511628211u ^ std::bit_cast<std::uint64_t>(c == 0.0 ? 0.0 : c); // -0 meets +0
        return hash;
    }
};

/// A unit normal of the triangle that faces the viewer, or zero for a degenerate one.
Xyz facingNormal(const std::array<Xyz, 3>& corners, const Xyz& towardViewer) {
    const Xyz n = normalised(cross(corners[1] - corners[0], corners[2] - corners[0]));
    return dot(n, towardViewer) < 0 ? -1.0 * n : n;
}

/// A light from just above the viewer and a soft highlight. The faces of a box in a three-quarter view get three
/// shades, and none darkens so far that its colour no longer matches the legend.
class Lighting {
public:
    explicit Lighting(const View& view)
        : light_(normalised(0.5 * view.up() + view.towardViewer())),
          halfway_(normalised(light_ + view.towardViewer())) {}

    Rgb lit(const Rgb& base, const Xyz& normal) const {
        const double diffuse = std::max(0.0, dot(normal, light_));
        double highlight = std::max(0.0, dot(normal, halfway_));
        for (int i = 0; i < 5; ++i) // to the 32nd power
            highlight *= highlight;
        const auto grey = static_cast<float>(0.12 * highlight);
        return static_cast<float>(0.55 + 0.45 * diffuse) * base + Rgb{grey, grey, grey};
    }

private:
    Xyz light_;
    Xyz halfway_;
};

} // namespace

SoftwareRenderer::SoftwareRenderer(const View& view, const RenderSettings& settings)
    : view_(view), settings_(settings), surface_(settings.surface) {}

void SoftwareRenderer::drawSegment(const Xyz& from, const Xyz& to) {
    segments_.push_back({from, to});
}

void SoftwareRenderer::drawPolygon(std::span<const Xyz> positions, std::span<const Xyz>) {
    for (std::size_t k = 2; k < positions.size(); ++k)
        triangles_.push_back({{positions[0], positions[k - 1], positions[k]}, {}, false, surface_});
}

void SoftwareRenderer::drawColouredTriangle(const std::array<Xyz, 3>& corners,
                                            const std::array<double, 3>& scaledValues, const std::array<Xyz, 3>*) {
    triangles_.push_back({corners, scaledValues, true, {}});
}

void SoftwareRenderer::setColourScale(std::int32_t scaleType, std::int32_t hostArgument) {
    const bool isReversed = hostArgument == kReversedColourScale;
    if (scaleType == post_colour_scale::kTenSteps)
        scale_ = ColourScale(10, 9.0, isReversed);
    else if (scaleType == post_colour_scale::kFiveSteps)
        scale_ = ColourScale(5, 4.0, isReversed);
}

std::vector<std::array<Xyz, 3>> SoftwareRenderer::cornerNormals() const {
    std::vector<Xyz> faceNormals;
    std::vector<double> areas;
    std::unordered_map<Xyz, std::vector<std::size_t>, PositionHash> trianglesAt;
    for (std::size_t t = 0; t < triangles_.size(); ++t) {
        const auto& c = triangles_[t].corners;
        faceNormals.push_back(facingNormal(c, view_.towardViewer()));
        areas.push_back(length(cross(c[1] - c[0], c[2] - c[0])));
        for (const Xyz& p : c) {
            auto& list = trianglesAt[p];
            if (list.empty() || list.back() != t)
                list.push_back(t);
        }
    }
    const double creaseCosine = std::cos(settings_.creaseDegrees * std::numbers::pi / 180.0);
    std::vector<std::array<Xyz, 3>> normals(triangles_.size());
    for (std::size_t t = 0; t < triangles_.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            Xyz sum{};
            for (const std::size_t other : trianglesAt[triangles_[t].corners[k]])
                if (dot(faceNormals[other], faceNormals[t]) >= creaseCosine)
                    sum = sum + areas[other] * faceNormals[other];
            normals[t][k] = length(sum) > 0 ? normalised(sum) : faceNormals[t];
        }
    return normals;
}

Image SoftwareRenderer::render() const {
    Raster raster(view_.width(), view_.height(), settings_.samplesPerSide, settings_.background);
    const Lighting lighting(view_);
    const auto normals = cornerNormals();

    std::vector<std::array<Xyz, 3>> screens(triangles_.size());
    std::vector<std::array<Xyz, 2>> lines(segments_.size());
    double nearest = std::numeric_limits<double>::max(), farthest = -nearest;
    const auto toScreen = [&](const Xyz& point) {
        const Xyz screen = view_.toScreen(point);
        nearest = std::min(nearest, screen[2]);
        farthest = std::max(farthest, screen[2]);
        return screen;
    };
    for (std::size_t t = 0; t < triangles_.size(); ++t)
        for (int k = 0; k < 3; ++k)
            screens[t][k] = toScreen(triangles_[t].corners[k]);
    for (std::size_t s = 0; s < segments_.size(); ++s)
        lines[s] = {toScreen(segments_[s].from), toScreen(segments_[s].to)};
    const double depthRange = farthest > nearest ? farthest - nearest : 0.0;

    // Faces are pushed back by the slope of their depth over half a line and a pixel beyond, so that a line along
    // a face's edge wins over the face beside it, however steeply the face is seen.
    const DepthOffset offset{0.5 * settings_.lineWidth + 1.0, 0.02 * depthRange};
    for (std::size_t t = 0; t < triangles_.size(); ++t) {
        const Triangle& triangle = triangles_[t];
        const auto& n = normals[t];
        raster.fillTriangle(screens[t], offset, [&](const Weights& w) {
            const Xyz normal = normalised(w[0] * n[0] + w[1] * n[1] + w[2] * n[2]);
            const auto& v = triangle.scaledValues;
            // Measured from the first corner, so that a face of one value keeps that very value everywhere and
            // does not speckle when the value lies on the border of two bands.
            const Rgb base = triangle.isColoured ? scale_.colourOf(v[0] + w[1] * (v[1] - v[0]) + w[2] * (v[2] - v[0]))
                                                 : triangle.colour;
            return lighting.lit(base, normal);
        });
    }
    const double tolerance = 1e-4 * depthRange;
    for (const auto& [from, to] : lines)
        raster.drawLine(from, to, settings_.lineWidth, settings_.lines, tolerance);
    return raster.resolve();
}

} // namespace tessara::host
