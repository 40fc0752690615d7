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

/// A light from above and to the left of the viewer and a soft highlight. Faces turned away from it darken only so
/// far that their colours still match the legend.
class Lighting {
public:
    explicit Lighting(const View& view)
        : light_(normalised((-0.3) * view.right() + 0.45 * view.up() + 1.0 * view.towardViewer())),
          halfway_(normalised(light_ + view.towardViewer())) {}

    Rgb lit(const Rgb& base, const Xyz& normal) const {
        const double diffuse = std::max(0.0, dot(normal, light_));
        double highlight = std::max(0.0, dot(normal, halfway_));
        for (int i = 0; i < 5; ++i) // to the 32nd power
            highlight *= highlight;
        const auto grey = static_cast<float>(0.12 * highlight);
        return static_cast<float>(0.5 + 0.5 * diffuse) * base + Rgb{grey, grey, grey};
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

    double nearest = std::numeric_limits<double>::max(), farthest = -nearest;
    const auto widen = [&](const Xyz& screen) {
        nearest = std::min(nearest, screen[2]);
        farthest = std::max(farthest, screen[2]);
    };
    // Faces are pushed back by the slope of their depth over half a line and a pixel beyond, so that a line along
    // a face's edge wins over the face beside it, however steeply the face is seen.
    const double depthOffset = 0.5 * settings_.lineWidth + 1.0;
    for (std::size_t t = 0; t < triangles_.size(); ++t) {
        const Triangle& triangle = triangles_[t];
        std::array<Xyz, 3> screen;
        for (int k = 0; k < 3; ++k)
            widen(screen[k] = view_.toScreen(triangle.corners[k]));
        const auto& n = normals[t];
        raster.fillTriangle(screen, depthOffset, [&](const Weights& w) {
            const Xyz normal = normalised(w[0] * n[0] + w[1] * n[1] + w[2] * n[2]);
            const auto& v = triangle.scaledValues;
            const Rgb base =
                triangle.isColoured ? scale_.colourOf(w[0] * v[0] + w[1] * v[1] + w[2] * v[2]) : triangle.colour;
            return lighting.lit(base, normal);
        });
    }

    std::vector<std::array<Xyz, 2>> lines;
    for (const Segment& segment : segments_) {
        lines.push_back({view_.toScreen(segment.from), view_.toScreen(segment.to)});
        widen(lines.back()[0]), widen(lines.back()[1]);
    }
    const double tolerance = farthest > nearest ? 1e-4 * (farthest - nearest) : 0.0;
    for (const auto& [from, to] : lines)
        raster.drawLine(from, to, settings_.lineWidth, settings_.lines, tolerance);
    return raster.resolve();
}

} // namespace tessara::host
