#include "host/renderer/colour.h"

#include <algorithm>
#include <cmath>

namespace tessara::host {
namespace {

// Ten evenly spaced stops of a sequential palette whose lightness grows monotonically and whose hue turns from
// blue-violet to yellow; between stops the colour is interpolated linearly.
constexpr std::array<std::array<float, 3>, 10> kStops{{{0.267f, 0.005f, 0.329f},
                                                       {0.283f, 0.157f, 0.471f},
                                                       {0.243f, 0.290f, 0.537f},
                                                       {0.192f, 0.408f, 0.557f},
                                                       {0.149f, 0.510f, 0.557f},
                                                       {0.122f, 0.620f, 0.537f},
                                                       {0.208f, 0.718f, 0.475f},
                                                       {0.427f, 0.804f, 0.349f},
                                                       {0.706f, 0.871f, 0.173f},
                                                       {0.992f, 0.906f, 0.145f}}};

std::uint8_t toByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

} // namespace

Rgb8 toBytes(const Rgb& colour) {
    return {toByte(colour.r), toByte(colour.g), toByte(colour.b)};
}

Rgb paletteColour(double fraction) {
    const double at = std::clamp(fraction, 0.0, 1.0) * (kStops.size() - 1);
    const auto low = std::min(static_cast<std::size_t>(at), kStops.size() - 2);
    const auto t = static_cast<float>(at - static_cast<double>(low));
    const auto& a = kStops[low];
    const auto& b = kStops[low + 1];
    return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
}

ColourScale::ColourScale(int bandCount, double span, bool isReversed)
    : bandCount_(std::max(bandCount, 1)), span_(span) {
    for (int band = 0; band < bandCount_; ++band) {
        const int step = isReversed ? bandCount_ - 1 - band : band;
        colours_.push_back(paletteColour(bandCount_ == 1 ? 0.5 : static_cast<double>(step) / (bandCount_ - 1)));
    }
}

int ColourScale::bandOf(double scaledValue) const {
    if (!(span_ > 0.0) || !(scaledValue > 0.0)) // NaN falls in the lowest band too
        return 0;
    // A value on the border of two bands, to rounding, belongs to the upper one, as the legend's marks say.
    const double band = std::floor(scaledValue / span_ * bandCount_ + 1e-9);
    return static_cast<int>(std::min(band, static_cast<double>(bandCount_ - 1)));
}

Rgb ColourScale::bandColour(int band) const {
    return colours_[static_cast<std::size_t>(std::clamp(band, 0, bandCount_ - 1))];
}

} // namespace tessara::host
