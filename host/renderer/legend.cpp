/*
 * Paints the image of the part and the legend's column on one cairo surface and encodes it as a
 * PNG in memory. encodePicture leads: it whitens the surface, copies the part's pixels, then has
 * the heading, the scale or a single band, the range and the remark drawn over them. The drawing
 * functions share one cairo context, whose colour and font last from call to call, so each sets
 * what it needs before it draws. Positions are in pixels from the top left, with y growing
 * downwards.
 */
#include "host/renderer/legend.h"

#include "host/renderer/fonts.h"

#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace tessara::host {
namespace {

constexpr double kInset = 24; ///< From the column's edges.
constexpr double kBarWidth = 36;
constexpr double kBarTop = 150;
constexpr double kBarBottomGap = 130; ///< From the bar's foot to the bottom of the picture.

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

void setColour(cairo_t* cr, const Rgb& c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

void setFont(cairo_t* cr, double size, FontStyle style = FontStyle::Regular) {
    cairo_set_font_face(cr, legendFont(style));
    cairo_set_font_size(cr, size);
}

// Measures with the font now set in the context, so setFont comes first. The advance is how far
// the pen moves, which counts spaces at the ends too.
double textWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

/// Writes the text with its baseline at y, shrinking the font until it fits the width.
void writeFitted(cairo_t* cr, const std::string& text, double x, double y, double width, double size,
                 FontStyle style = FontStyle::Regular) {
    setFont(cr, size, style);
    // Each pass measures the size just set and, if the text is too wide, sets the next one down.
    // From 24 it tries 23, 22 and so on; 8 is the floor, and the text is written at that size
    // whatever its width.
    for (double s = size; s > 8 && textWidth(cr, text) > width; s -= 1)
        setFont(cr, s - 1, style);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

// Writes the pixels directly, past cairo: the flush before finishes pending drawing, and the mark
// after tells cairo that its surface has changed. The surface must be at least as large as the
// image.
void copyImage(cairo_surface_t* surface, const Image& image) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y) {
        // The stride counts bytes and may include padding, so the row is found in bytes before the
        // cast to whole pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < image.width; ++x) {
            const Rgb8& p = image.at(x, y);
            // CAIRO_FORMAT_RGB24 keeps a pixel in a 32-bit word, red above green above blue, with
            // the top byte unused: 255, 128, 0 becomes 0x00FF8000.
            row[x] = (std::uint32_t{p.r} << 16) | (std::uint32_t{p.g} << 8) | std::uint32_t{p.b};
        }
    }
    cairo_surface_mark_dirty(surface);
}

/// Enough digits that neighbouring marks of the scale read differently.
int digitsFor(const Legend& legend) {
    const double step = (legend.maximum - legend.minimum) / legend.scale.bandCount();
    const double size = std::max(std::abs(legend.minimum), std::abs(legend.maximum));
    // Without a range the quotient below would have no finite logarithm to turn into an int.
    // Written as negations, the tests catch NaN as well.
    if (!(step > 0) || !(size > 0))
        return 4;
    // From 1000 to 1010 in ten bands the step is 1 and the size 1010: the logarithm's floor is 3,
    // which gives 6 digits. A range that is narrow beside its values thus gets more digits, up to
    // 8.
    return std::clamp(static_cast<int>(std::floor(std::log10(size / step))) + 3, 3, 8);
}

std::string withUnit(const std::string& value, const std::string& unit) {
    return unit.empty() ? value : value + " " + unit;
}

void drawHeading(cairo_t* cr, const Legend& legend, double x, double width) {
    setColour(cr, {0.1f, 0.1f, 0.12f});
    writeFitted(cr, legend.name, x, kInset + 26, width, 24, FontStyle::Bold);
    // The name's baseline is at 50, the unit's at 80 and the note's at 106, or at 80 when there is
    // no unit; all stay above kBarTop.
    double y = kInset + 56;
    if (!legend.unit.empty()) {
        writeFitted(cr, "in " + legend.unit, x, y, width, 17);
        y += 26;
    }
    if (!legend.note.empty())
        writeFitted(cr, legend.note, x, y, width, 15);
}

void drawBands(cairo_t* cr, const Legend& legend, double x, double top, double bottom) {
    const int bands = legend.scale.bandCount();
    const double height = (bottom - top) / bands;
    for (int band = 0; band < bands; ++band) { // the highest band on top
        setColour(cr, legend.scale.bandColour(band));
        // In a picture 720 high the bar runs from 150 to 590, so ten bands are 44 high each and
        // band 0 starts at 546.
        cairo_rectangle(cr, x, bottom - (band + 1) * height, kBarWidth, height);
        cairo_fill(cr);
    }
    const int digits = digitsFor(legend);
    setFont(cr, 15);
    // Marks stand at the bands' borders, both ends included, so there is one more of them than
    // bands.
    for (int mark = 0; mark <= bands; ++mark) {
        // The half puts a line one pixel wide on the middle of a pixel row; on a whole number it
        // would blur over two rows.
        const double y = std::round(bottom - mark * height) + 0.5;
        const double value = scaleMark(legend, mark);
        setColour(cr, {0.1f, 0.1f, 0.12f});
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, x + kBarWidth, y);
        cairo_line_to(cr, x + kBarWidth + 7, y);
        cairo_stroke(cr);
        cairo_move_to(cr, x + kBarWidth + 12, y + 5);
        cairo_show_text(cr, formatValue(value, digits).c_str());
    }
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, x + 0.5, top + 0.5, kBarWidth - 1, bottom - top - 1);
    cairo_stroke(cr);
}

void drawBand(cairo_t* cr, const Legend& legend, const Legend::Band& band, double x, double top, double width) {
    setColour(cr, band.colour);
    cairo_rectangle(cr, x, top, kBarWidth, kBarWidth);
    cairo_fill(cr);
    setColour(cr, {0.1f, 0.1f, 0.12f});
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, x + 0.5, top + 0.5, kBarWidth - 1, kBarWidth - 1);
    cairo_stroke(cr);
    const int digits = std::max(digitsFor(legend), 4);
    const double textX = x + kBarWidth + 12, textWidth = width - kBarWidth - 12;
    // Equal ends stand for a constant field, which gets one value instead of a range.
    if (band.low == band.high) {
        writeFitted(cr, withUnit(formatValue(band.low, digits), legend.unit), textX, top + 14, textWidth, 15);
        writeFitted(cr, "everywhere", textX, top + 34, textWidth, 15);
        return;
    }
    writeFitted(cr, "from " + withUnit(formatValue(band.low, digits), legend.unit), textX, top + 14, textWidth, 15);
    writeFitted(cr, "to " + withUnit(formatValue(band.high, digits), legend.unit), textX, top + 34, textWidth, 15);
}

void drawRange(cairo_t* cr, const Legend& legend, double x, double y, double width) {
    const int digits = std::max(digitsFor(legend), 4);
    setColour(cr, {0.1f, 0.1f, 0.12f});
    writeFitted(cr, "Maximum  " + withUnit(formatValue(legend.maximum, digits), legend.unit), x, y, width, 16);
    writeFitted(cr, "Minimum  " + withUnit(formatValue(legend.minimum, digits), legend.unit), x, y + 26, width, 16);
}

void drawRemark(cairo_t* cr, const std::string& remark, double width, double height) {
    setColour(cr, {0.25f, 0.25f, 0.28f});
    // Set before the remark is measured, since its width depends on the font.
    setFont(cr, 17, FontStyle::Italic);
    // Centred under the part, but never starting left of the inset, however long the remark.
    cairo_move_to(cr, std::max(kInset, 0.5 * (width - textWidth(cr, remark))), height - kInset);
    cairo_show_text(cr, remark.c_str());
}

// Cairo calls this repeatedly with successive pieces of the file; `closure` is the string that
// gathers them.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

// Weighting both ends, rather than adding a share of the range to the minimum, makes share 0 give
// the minimum and share 1 the maximum without rounding.
double scaleMark(const Legend& legend, int mark) {
    const double share = static_cast<double>(mark) / legend.scale.bandCount();
    const double value = (1 - share) * legend.minimum + share * legend.maximum;
    // Marks lie a band apart, so only one that stands for zero comes this near it.
    constexpr double kRounding = 1e-12;
    // From -3 to 7 in ten bands, mark 3 sums -2.1 and 2.1; whatever rounding leaves is far below
    // the limit of 1e-11 and becomes 0.
    return std::abs(value) <= kRounding * std::abs(legend.maximum - legend.minimum) ? 0.0 : value;
}

std::string formatValue(double value, int digits) {
    // Negative zero equals 0.0, so it also ends here and loses its sign.
    if (value == 0.0 || std::abs(value) < 1e-300)
        return "0";
    char text[64];
    // The general format drops trailing zeros and turns to an exponent for very large or small
    // values: with 4 digits, 2.5 stays "2.5" and 1234.56 becomes "1235".
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

std::string encodePicture(const Image& part, const Legend& legend) {
    const int width = part.width + kLegendWidth, height = part.height;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    // Cairo returns a surface in an error state rather than null, so only the status tells; it
    // must be known before copyImage touches the pixels.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                 " pixels");
    std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Covers the whole surface, so it has to come before the part's pixels are copied in.
    cairo_paint(cr);
    copyImage(surface.get(), part);

    const double x = part.width + kInset, columnWidth = kLegendWidth - 2 * kInset;
    drawHeading(cr, legend, x, columnWidth);
    // A band takes the place of the scale. The scale's bar keeps a height of at least 40, which
    // matters in pictures less than 320 high.
    if (legend.band)
        drawBand(cr, legend, *legend.band, x, kBarTop, columnWidth);
    else
        drawBands(cr, legend, x, kBarTop, std::max(kBarTop + 40, height - kBarBottomGap));
    // The two lines stand 70 and 44 above the bottom, within the gap that kBarBottomGap leaves
    // under the bar.
    drawRange(cr, legend, x, height - kBarBottomGap + 60, columnWidth);
    if (!legend.remark.empty())
        drawRemark(cr, legend.remark, part.width, height);

    std::string png;
    // A cairo context keeps its first error and ignores later drawing, so this one check covers
    // all the calls above.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_write_to_png_stream(surface.get(), append, &png) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write the picture as a PNG");
    return png;
}

} // namespace tessara::host
