#pragma once

// The picture's legend, set beside the image of the part, and the PNG file of the two.

#include "host/renderer/colour.h"
#include "host/renderer/raster.h"

#include <optional>
#include <string>

namespace tessara::host {

struct Legend {
    std::string name;
    /// Empty for a pure number.
    std::string unit;
    /// A line under the name; may be empty.
    std::string note;
    /// The values at the ends of the colour scale.
    double minimum = 0;
    double maximum = 0;
    ColourScale scale;
    /// For a band: its ends and its one colour, in place of the scale's bands. Equal ends mark a constant field.
    struct Band {
        double low;
        double high;
        Rgb colour;
    };
    std::optional<Band> band;
    /// Said under the part, such as why nothing of it is shown; may be empty.
    std::string remark;
};

/// The width of the legend's column, in pixels.
inline constexpr int kLegendWidth = 300;

/// A PNG of the image with the legend in a column of kLegendWidth to its right. Throws std::runtime_error when the
/// picture cannot be made.
std::string encodePicture(const Image& part, const Legend& legend);

/// The value at the mark `mark` of the scale, counted from 0 at the minimum to the scale's band count at the maximum:
/// the ends exactly, and zero where the scale passes through it, not the rounding of the sum that gives it.
double scaleMark(const Legend& legend, int mark);

/// A value as the legend writes it: `digits` significant digits, in the C locale, with no "-0".
std::string formatValue(double value, int digits);

} // namespace tessara::host
