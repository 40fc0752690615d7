#pragma once

// Colours of a picture, and the scale that maps a result onto them.

#include <array>
#include <cstdint>
#include <vector>

namespace tessara::host {

/// Linear channels from 0 to 1.
struct Rgb {
    float r = 0, g = 0, b = 0;

    friend Rgb operator*(float f, const Rgb& c) { return {f * c.r, f * c.g, f * c.b}; }
    friend Rgb operator+(const Rgb& x, const Rgb& y) { return {x.r + y.r, x.g + y.g, x.b + y.b}; }
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

/// One byte a channel, as a picture stores it.
struct Rgb8 {
    std::uint8_t r = 0, g = 0, b = 0;

    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

Rgb8 toBytes(const Rgb& colour);

/// Bands of equal width over the scaled values 0 to `span`, coloured from dark blue through green to yellow. The
/// lightness rises steadily along the scale, so the order of the bands reads without the legend and survives a
/// grey-scale print. Reversed, the lowest band takes the colour that otherwise marks the highest.
class ColourScale {
public:
    ColourScale() : ColourScale(10, 9.0, false) {}
    ColourScale(int bandCount, double span, bool isReversed);

    int bandCount() const { return bandCount_; }
    double span() const { return span_; }
    /// The band that a scaled value falls in; values beyond the ends fall in the end bands.
    int bandOf(double scaledValue) const;
    /// Band 0 is the lowest.
    Rgb bandColour(int band) const;
    Rgb colourOf(double scaledValue) const { return bandColour(bandOf(scaledValue)); }

private:
    int bandCount_ = 10;
    double span_ = 9.0;
    std::vector<Rgb> colours_; ///< By band, reversed or not.
};

/// The colour at a fraction from 0 to 1 along the scale's palette.
Rgb paletteColour(double fraction);

} // namespace tessara::host
