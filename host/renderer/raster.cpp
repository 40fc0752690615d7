/*
 * Sets up the grid of colour and depth samples, draws lines into it and averages each pixel's
 * block of samples into the final image. Faces must be drawn before the lines that lie on them,
 * because a line is tested against the stored depths but stores none. An infinite depth marks a
 * sample that no face has covered: lines pass there, and coverage leaves it out.
 */
#include "host/renderer/raster.h"

#include <stdexcept>

namespace tessara::host {

Raster::Raster(int width, int height, int samplesPerSide, const Rgb& background)
    : width_(width), height_(height), samples_(samplesPerSide), sampleWidth_(width * samplesPerSide),
      sampleHeight_(height * samplesPerSide) {
    if (width < 1 || height < 1 || samplesPerSide < 1)
        throw std::invalid_argument("a raster needs pixels, and samples in each");
    const auto count = static_cast<std::size_t>(sampleWidth_) * sampleHeight_;
    colours_.assign(count, background);
    depths_.assign(count, std::numeric_limits<float>::infinity());
}

void Raster::drawLine(const Xyz& from, const Xyz& to, double width, const Rgb& colour, double depthTolerance) {
    const double ax = from[0] * samples_, ay = from[1] * samples_;
    const double dx = to[0] * samples_ - ax, dy = to[1] * samples_ - ay;
    const double reach = 0.5 * width * samples_;
    const double lengthSquared = dx * dx + dy * dy;
    // Ends that are not finite would spoil every distance below; the negated test also turns away
    // a width that is NaN.
    if (!std::isfinite(lengthSquared) || !(reach > 0))
        return;
    // The box around the line, clamped to the frame. For a line wholly off the left side `right`
    // becomes -1, so the loops do not run.
    const int left = std::max(0, sampleAt(std::floor(std::min(ax, ax + dx) - reach), sampleWidth_));
    const int right = std::min(sampleWidth_ - 1, sampleAt(std::ceil(std::max(ax, ax + dx) + reach), sampleWidth_));
    const int top = std::max(0, sampleAt(std::floor(std::min(ay, ay + dy) - reach), sampleHeight_));
    const int bottom = std::min(sampleHeight_ - 1, sampleAt(std::ceil(std::max(ay, ay + dy) + reach), sampleHeight_));
    for (int sy = top; sy <= bottom; ++sy)
        for (int sx = left; sx <= right; ++sx) {
            const double px = sx + 0.5 - ax, py = sy + 0.5 - ay;
            // The nearest point of the segment, as a share of its length.
            const double t = lengthSquared > 0 ? std::clamp((px * dx + py * dy) / lengthSquared, 0.0, 1.0) : 0.0;
            const double ox = px - t * dx, oy = py - t * dy;
            // Since t stops at the ends, distances beyond them are measured from the end point,
            // which makes the ends round.
            if (ox * ox + oy * oy > reach * reach)
                continue;
            const std::size_t at = index(sx, sy);
            const double depth = from[2] + t * (to[2] - from[2]);
            // With a stored depth of 5.0 and a tolerance of 0.3, a line at 5.2 is drawn and one at
            // 5.4 is hidden.
            if (depth <= depths_[at] + depthTolerance)
                colours_[at] = colour;
        }
}

double Raster::coverage(int x, int y) const {
    int drawn = 0;
    for (int j = 0; j < samples_; ++j)
        for (int i = 0; i < samples_; ++i) {
            const std::size_t at = index(x * samples_ + i, y * samples_ + j);
            drawn += std::isfinite(depths_[at]) ? 1 : 0;
        }
    // With 4 samples a side, 4 covered ones of the 16 give 0.25.
    return static_cast<double>(drawn) / (samples_ * samples_);
}

Image Raster::resolve() const {
    Image image{width_, height_, std::vector<Rgb8>(static_cast<std::size_t>(width_) * height_)};
    const float share = 1.0f / static_cast<float>(samples_ * samples_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            Rgb sum;
            for (int j = 0; j < samples_; ++j)
                for (int i = 0; i < samples_; ++i)
                    sum = sum + colours_[index(x * samples_ + i, y * samples_ + j)];
            // The average is taken on the float channels and turned into bytes once, at the end.
            image.pixels[static_cast<std::size_t>(y) * width_ + x] = toBytes(share * sum);
        }
    return image;
}

} // namespace tessara::host
