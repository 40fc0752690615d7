/*
 * Colour scales and views are checked as plain arithmetic, with no picture drawn. The scale tests
 * map values to bands and compare the brightness of neighbouring bands. The view tests project
 * known points and derive from the screen positions that the part is centred, upright and as large
 * as the margin allows.
 */
#include "host/renderer/colour.h"
#include "host/renderer/vector_math.h"
#include "host/renderer/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessara::host {
namespace {

// The weights add up to 1, so a grey has its own channel value as luminance; green counts most and
// blue least.
double luminance(const Rgb& c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

TEST(ColourScale, ValuesFallInBandsOfEqualWidthAndEndsCatchTheRest) {
    struct Case {
        int bands;
        double span;
        double value;
        int band;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Ten bands over 9 are 0.9 wide, and a value on a boundary belongs to the upper band: 0.899
    // gives 0 and 0.9 gives 1. The end value 9 would work out as band 10 and is held at 9. NaN and
    // a span of zero both give band 0.
    for (const Case& c :
         {Case{10, 9, -1, 0}, Case{10, 9, 0, 0}, Case{10, 9, 0.899, 0}, Case{10, 9, 0.9, 1}, Case{10, 9, 4.5, 5},
          Case{10, 9, 8.99, 9}, Case{10, 9, 9, 9}, Case{10, 9, 1e9, 9}, Case{10, 9, nan, 0}, Case{5, 4, 0.79, 0},
          Case{5, 4, 0.8, 1}, Case{5, 4, 4, 4}, Case{5, 0, 3, 0}})
        EXPECT_EQ(ColourScale(c.bands, c.span, false).bandOf(c.value), c.band)
            << c.bands << " over " << c.span << ", value " << c.value;
}

TEST(ColourScale, GrowsLighterBandByBandAndReversesWhole) {
    for (const int bands : {5, 10}) {
        const ColourScale scale(bands, bands - 1.0, false), reversed(bands, bands - 1.0, true);
        for (int band = 1; band < bands; ++band)
            EXPECT_GT(luminance(scale.bandColour(band)), luminance(scale.bandColour(band - 1)) + 0.03) << band;
        for (int band = 0; band < bands; ++band)
            EXPECT_EQ(reversed.bandColour(band), scale.bandColour(bands - 1 - band));
    }
}

TEST(View, SeesTheFrontRightAndTopAndFitsThePartInsideTheMargin) {
    // The three bits of k choose the x, y and z end, which yields the eight corners. The box is
    // flat and lies away from the origin, so a view centred on the origin would fail.
    std::vector<Xyz> corners;
    corners.reserve(8);
    for (int k = 0; k < 8; ++k)
        corners.push_back({k & 1 ? 110.0 : 10.0, k & 2 ? 25.0 : 5.0, k & 4 ? 42.0 : 40.0});
    const int width = 400, height = 300;
    const View view = View::threeQuarter(corners, width, height, 0.1);
    EXPECT_GT(dot(view.towardViewer(), {1, 0, 0}), 0.3);
    EXPECT_GT(dot(view.towardViewer(), {0, -1, 0}), 0.3);
    EXPECT_GT(dot(view.towardViewer(), {0, 0, 1}), 0.3);
    // A zero cross product puts the eye on the line of sight through the target; the dot product
    // after it tells that the eye is on the viewer's side.
    EXPECT_NEAR(length(cross(view.eye() - view.target(), view.towardViewer())), 0.0, 1e-9);
    EXPECT_GT(dot(view.eye() - view.target(), view.towardViewer()), 0.0);

    double left = width, right = 0, top = height, bottom = 0;
    for (const Xyz& p : corners) {
        const Xyz s = view.toScreen(p);
        left = std::min(left, s[0]), right = std::max(right, s[0]);
        top = std::min(top, s[1]), bottom = std::max(bottom, s[1]);
    }
    // The margin is a share of the shorter side: 0.1 of 300 is 30 pixels, which leaves 340 x 240
    // for the part.
    const double border = 0.1 * height;
    EXPECT_GE(left, border - 1e-9);
    EXPECT_LE(right, width - border + 1e-9);
    EXPECT_GE(top, border - 1e-9);
    EXPECT_LE(bottom, height - border + 1e-9);
    // Both differences are at most zero when the part fits, so a maximum of zero means that one
    // direction is filled completely.
    EXPECT_NEAR(std::max(right - left - (width - 2 * border), bottom - top - (height - 2 * border)), 0.0, 1e-9)
        << "the part reaches the margin on one side";
    EXPECT_NEAR(0.5 * (left + right), 0.5 * width, 1e-9);
    EXPECT_NEAR(0.5 * (top + bottom), 0.5 * height, 1e-9);

    // Screen y grows downwards, so the higher point has the smaller y.
    const Xyz low = view.toScreen({0, 0, 0}), high = view.toScreen({0, 0, 10});
    EXPECT_LT(high[1], low[1]) << "up is up";
    EXPECT_NEAR(high[0], low[0], 1e-9) << "and upright";
    const Xyz nearer = view.toScreen(view.target() + 5.0 * view.towardViewer());
    EXPECT_NEAR(nearer[2], -5.0, 1e-9) << "depth grows away from the viewer, in the part's units";
    EXPECT_NEAR(nearer[0], 0.5 * width, 1e-9);
}

TEST(View, StillFramesASinglePointOrAPartSeenAlongItsUp) {
    // A single point has no extent to divide by, yet it must land in the middle of the frame.
    const std::vector<Xyz> point{{1, 2, 3}};
    const View single = View::threeQuarter(point, 100, 80);
    const Xyz s = single.toScreen(point[0]);
    EXPECT_NEAR(s[0], 50, 1e-9);
    EXPECT_NEAR(s[1], 40, 1e-9);
    const std::vector<Xyz> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The view direction equals the up direction, so their cross product is zero and the right
    // axis must come from elsewhere. A unit square filling 100 pixels gives a scale of 100 only if
    // that axis runs along a side; a turned square would need more room.
    const View fromAbove = View::looking({0, 0, 1}, {0, 0, 1}, square, 100, 100, 0);
    EXPECT_NEAR(length(fromAbove.right()), 1.0, 1e-12);
    EXPECT_NEAR(fromAbove.scale(), 100.0, 1e-9);
    EXPECT_THROW(View::threeQuarter(point, 0, 10), std::invalid_argument);
}

} // namespace
} // namespace tessara::host
