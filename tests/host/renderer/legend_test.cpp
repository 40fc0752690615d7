/*
 * Checks the legend from its texts up to the finished image: number formatting first, then the
 * values at the scale's marks, then a whole PNG that is decoded again and read pixel by pixel. The
 * expected band colours come from the same `ColourScale` that is handed to the legend.
 */
#include "host/renderer/legend.h"
#include "tests/host/renderer/png_reader.h"

#include <gtest/gtest.h>

namespace tessara::host {
namespace {

TEST(Legend, WritesValuesInTheCLocaleWithoutANegativeZero) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    // Digits are significant digits, not decimals: 123.456 with four becomes 123.5. Zeros that
    // would only pad are dropped, and very large or small values switch to an exponent.
    for (const Case& c : {Case{0.0, 4, "0"}, Case{-0.0, 4, "0"}, Case{123.456, 4, "123.5"}, Case{-2.25, 3, "-2.25"},
                          Case{1.5e-7, 3, "1.5e-07"}, Case{2.5e6, 3, "2.5e+06"}, Case{1234.5, 6, "1234.5"}})
        EXPECT_EQ(formatValue(c.value, c.digits), c.text) << c.value;
}

TEST(Legend, MarksTheScaleWithItsEndsAndZeroExactly) {
    struct Case {
        double minimum, maximum;
        int mark;
        double value;
    };
    const ColourScale scale(10, 9, false);
    // Marks run from 0 to 10, so from -5 to 95 mark 4 is -5 + 4 * 10 = 35. Mark 3 between -0.3 and
    // 0.7 is zero on paper, but floating-point steps can leave a tiny remainder, hence the exact
    // comparison.
    for (const Case& c : {Case{-1.907, 0.0, 10, 0.0}, Case{-0.3, 0.7, 3, 0.0}, Case{-5.0, 95.0, 0, -5.0},
                          Case{-5.0, 95.0, 10, 95.0}, Case{0.1, 0.7, 10, 0.7}, Case{-5.0, 95.0, 4, 35.0}}) {
        const Legend legend{"deformation", "mm", "", c.minimum, c.maximum, scale, {}, {}};
        EXPECT_EQ(scaleMark(legend, c.mark), c.value) << c.minimum << " to " << c.maximum << " at " << c.mark;
    }
}

TEST(Legend, SetsTheScaleBesideThePartInAPng) {
    Image part{200, 320, std::vector<Rgb8>(200 * 320, Rgb8{255, 255, 255})};
    // Pixels are stored row by row, so this is x = 20, y = 10. The odd colour shows up swapped
    // axes or channels.
    part.pixels[10 * 200 + 20] = {12, 34, 56};
    const ColourScale scale(10, 9, false);
    const Legend legend{"stress", "MPa", "mode 1", -5.0, 95.0, scale, {}, {}};
    const std::string png = encodePicture(part, legend);
    // A PNG starts with one byte that is not text; the letters follow it.
    ASSERT_EQ(png.substr(1, 3), "PNG");
    const testing::DecodedPng decoded = testing::decodePng(png);
    ASSERT_EQ(decoded.width, 200 + kLegendWidth);
    ASSERT_EQ(decoded.height, 320);
    EXPECT_EQ(decoded.at(20, 10), 0x0C2238u) << "the part's pixels as they were";

    // Every band shows in the column, in order from the bottom.
    std::vector<std::uint32_t> seen;
    for (int y = decoded.height - 1; y >= 0; --y) {
        const std::uint32_t pixel = decoded.at(200 + 40, y);
        for (int band = 0; band < 10; ++band) {
            const Rgb8 c = toBytes(scale.bandColour(band));
            const std::uint32_t packed = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
            // A colour is noted only when it differs from the last one noted, so a band of many
            // rows counts once, while a band interrupted by another would count twice and spoil
            // the total of ten. Pixels in other colours are skipped.
            if (pixel == packed && (seen.empty() || seen.back() != packed))
                seen.push_back(packed);
        }
    }
    ASSERT_EQ(seen.size(), 10u);
    const Rgb8 top = toBytes(scale.bandColour(9));
    EXPECT_EQ(seen.back(), (std::uint32_t{top.r} << 16) | (std::uint32_t{top.g} << 8) | top.b);
}

} // namespace
} // namespace tessara::host
