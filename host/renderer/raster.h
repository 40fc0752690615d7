#pragma once

// A depth-buffered frame of samples, several to each pixel side, which a box filter resolves into the picture's
// pixels: so edges of faces, bands and lines come out smooth.

#include "host/renderer/colour.h"
#include "interfaces/xyz.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace tessara::host {

struct Image {
    int width = 0;
    int height = 0;
    /// Row by row from the top.
    std::vector<Rgb8> pixels;

    const Rgb8& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

/// Barycentric weights of a sample in a triangle, in the order of its corners.
using Weights = std::array<double, 3>;

/// How far a face's stored depth lies behind the face: its depth slope over `pixels`, but no more than `limit`, so
/// that a face seen edge-on does not let through what lies far behind it.
struct DepthOffset {
    double pixels = 0;
    double limit = std::numeric_limits<double>::infinity();
};

class Raster {
public:
    /// Throws std::invalid_argument unless the frame has pixels and each has samples.
    Raster(int width, int height, int samplesPerSide, const Rgb& background);

    int width() const { return width_; }
    int height() const { return height_; }

    /// Fills a triangle whose corners are in screen coordinates (pixels, then depth; see View) where it lies nearer
    /// than what was drawn before. A sample is covered when its centre lies inside, or on a left or top edge, so
    /// triangles that share an edge cover each sample along it exactly once. The depth stored, and compared, is
    /// pushed back by the offset, so that lines drawn on the face afterwards are not hidden by it. `shade` gives the
    /// colour for the weights of a covered sample.
    template <class Shade>
    void fillTriangle(const std::array<Xyz, 3>& corners, const DepthOffset& offset, Shade&& shade);

    /// A line of `width` pixels with round ends, wherever it lies no further than `depthTolerance` behind the faces.
    /// Lines leave the depths as they are.
    void drawLine(const Xyz& from, const Xyz& to, double width, const Rgb& colour, double depthTolerance);

    /// The share of a pixel's samples that a triangle covers.
    double coverage(int x, int y) const;
    Image resolve() const;

private:
    /// A sample position as a whole number from -1 to `count`, whatever the coordinate (however far off the frame,
    /// or not a number).
    static int sampleAt(double at, int count) {
        return at > -1.0 ? static_cast<int>(std::min(at, static_cast<double>(count))) : -1;
    }
    std::size_t index(int sx, int sy) const { return static_cast<std::size_t>(sy) * sampleWidth_ + sx; }

    int width_;
    int height_;
    int samples_;
    int sampleWidth_;
    int sampleHeight_;
    std::vector<Rgb> colours_;
    std::vector<float> depths_; ///< Infinity where nothing has been drawn.
};

template <class Shade>
void Raster::fillTriangle(const std::array<Xyz, 3>& corners, const DepthOffset& offset, Shade&& shade) {
    // In sample units, with the sample centres at whole numbers plus one half.
    std::array<double, 3> x{}, y{}, z{};
    for (int i = 0; i < 3; ++i)
        x[i] = corners[i][0] * samples_, y[i] = corners[i][1] * samples_, z[i] = corners[i][2];
    double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (!(std::abs(area) > 1e-12))
        return; // seen edge-on, or not a number
    const bool isSwapped = area < 0;
    if (isSwapped) { // the other winding: swap two corners, and their weights with them
        std::swap(x[1], x[2]), std::swap(y[1], y[2]), std::swap(z[1], z[2]);
        area = -area;
    }

    // Edge k runs from corner k+1 to corner k+2; its function, twice the area of the sample's triangle with the edge,
    // is positive inside. A sample on an edge belongs to the triangle when the edge is a top edge (level, the inside
    // below it) or a left one. Each edge is measured from the smaller of its ends, so the neighbour across it gets
    // the exact negative and the sample goes to one of the two.
    std::array<double, 3> ex{}, ey{};
    std::array<int, 3> anchor{};
    std::array<bool, 3> owns{};
    for (int k = 0; k < 3; ++k) {
        const int a = (k + 1) % 3, b = (k + 2) % 3;
        ex[k] = y[a] - y[b];
        ey[k] = x[b] - x[a];
        anchor[k] = std::pair(x[a], y[a]) < std::pair(x[b], y[b]) ? a : b;
        owns[k] = (ex[k] == 0 && ey[k] > 0) || ex[k] > 0;
    }
    const auto edge = [&](int k, double px, double py) {
        return ex[k] * (px - x[anchor[k]]) + ey[k] * (py - y[anchor[k]]);
    };

    const double slope = std::max(std::abs(((z[1] - z[0]) * (y[2] - y[0]) - (z[2] - z[0]) * (y[1] - y[0])) / area),
                                  std::abs(((x[1] - x[0]) * (z[2] - z[0]) - (x[2] - x[0]) * (z[1] - z[0])) / area));
    const double pushBack = std::min(offset.pixels * slope * samples_, offset.limit);

    const int left = std::max(0, sampleAt(std::floor(std::min({x[0], x[1], x[2]}) - 0.5), sampleWidth_));
    const int right = std::min(sampleWidth_ - 1, sampleAt(std::ceil(std::max({x[0], x[1], x[2]})), sampleWidth_));
    const int top = std::max(0, sampleAt(std::floor(std::min({y[0], y[1], y[2]}) - 0.5), sampleHeight_));
    const int bottom = std::min(sampleHeight_ - 1, sampleAt(std::ceil(std::max({y[0], y[1], y[2]})), sampleHeight_));
    for (int sy = top; sy <= bottom; ++sy)
        for (int sx = left; sx <= right; ++sx) {
            const double px = sx + 0.5, py = sy + 0.5;
            Weights w{};
            bool isInside = true;
            for (int k = 0; k < 3 && isInside; ++k) {
                const double e = edge(k, px, py);
                isInside = e > 0 || (e == 0 && owns[k]);
                w[k] = e / area;
            }
            if (!isInside)
                continue;
            const double depth = w[0] * z[0] + w[1] * z[1] + w[2] * z[2] + pushBack;
            const std::size_t at = index(sx, sy);
            if (!(depth < depths_[at]))
                continue;
            depths_[at] = static_cast<float>(depth);
            if (isSwapped)
                std::swap(w[1], w[2]);
            colours_[at] = shade(w);
        }
}

} // namespace tessara::host
