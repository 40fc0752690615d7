#include "host/renderer/software_renderer.h"
#include "host/renderer/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

namespace tessara::host {
namespace {

/// The square from (0, 0, 0) to (10, 10, 0) seen from above fills a frame of 100 pixels.
View topView() {
    const std::vector<Xyz> square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    return View::looking({0, 0, 1}, {0, 1, 0}, square, 100, 100, 0);
}

TEST(SoftwareRenderer, ShadesPolygonsFromEitherSideAlike) {
    const std::vector<Xyz> square{{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}};
    std::vector<Xyz> reversed(square.rbegin(), square.rend());
    Image images[2];
    for (int side = 0; side < 2; ++side) {
        SoftwareRenderer renderer(topView());
        renderer.drawPolygon(side == 0 ? square : reversed, {});
        renderer.drawPolygon(std::vector<Xyz>{{0, 0, 0}, {1, 1, 0}}, {}); // too few corners to draw
        EXPECT_EQ(renderer.triangleCount(), 2u);
        images[side] = renderer.render();
    }
    EXPECT_EQ(images[0].pixels, images[1].pixels);
    const Rgb8 inside = images[0].at(50, 50), surface = toBytes(RenderSettings{}.surface);
    EXPECT_GT(inside.r, surface.r / 2);
    EXPECT_EQ(images[0].at(5, 5), (Rgb8{255, 255, 255})) << "outside the polygon";
}

TEST(SoftwareRenderer, ColoursCrispBandsInTheOrderOfTheScale) {
    for (const std::int32_t argument : {0, kReversedColourScale}) {
        SoftwareRenderer renderer(topView());
        renderer.setColourScale(post_colour_scale::kFiveSteps, argument);
        // Scaled values from 0 on the left to 4 on the right.
        renderer.drawColouredTriangle({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}}, {0, 4, 4}, nullptr);
        renderer.drawColouredTriangle({{{0, 0, 0}, {10, 10, 0}, {0, 10, 0}}}, {0, 4, 0}, nullptr);
        const Image image = renderer.render();
        const ColourScale& scale = renderer.colourScale();
        ASSERT_EQ(scale.bandCount(), 5);
        // In the middle of each band the colour is the band's, lit alike all over a flat face: a share of the colour
        // and one grey highlight, which a straight line through all channels of all bands finds.
        std::vector<std::pair<double, double>> channels; // the band's, then the one seen
        for (int band = 0; band < 5; ++band) {
            const Rgb8 seen = image.at(10 + 20 * band, 50), expected = toBytes(scale.bandColour(band));
            channels.insert(channels.end(), {{expected.r, seen.r}, {expected.g, seen.g}, {expected.b, seen.b}});
        }
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& [x, y] : channels)
            sx += x, sy += y, sxx += x * x, sxy += x * y;
        const double n = static_cast<double>(channels.size());
        const double share = (n * sxy - sx * sy) / (n * sxx - sx * sx), grey = (sy - share * sx) / n;
        EXPECT_GT(share, 0.5);
        EXPECT_LE(share, 1.0);
        for (const auto& [x, y] : channels)
            EXPECT_NEAR(y, share * x + grey, 2.5);
        const Rgb8 first = image.at(10, 50);
        EXPECT_EQ(argument == kReversedColourScale, first.g > image.at(90, 50).g) << "yellow marks the high end";
        // Crisp: along a row, each band boundary blends over one pixel at most.
        std::set<int> changes;
        for (int x = 1; x < 100; ++x)
            if (image.at(x, 50) != image.at(x - 1, 50))
                changes.insert(x);
        EXPECT_LE(changes.size(), 8u);
        EXPECT_GE(changes.size(), 4u);
    }
}

TEST(SoftwareRenderer, GivesAFaceOfOneValueOneColourEvenOnABandsBorder) {
    // 3.6 of 9 lies on the border of bands 3 and 4; weights that do not sum to 1 exactly would put it on either side.
    SoftwareRenderer renderer(topView());
    renderer.setColourScale(post_colour_scale::kTenSteps, 0);
    renderer.drawColouredTriangle({{{0.13, 0.27, 0}, {9.71, 0.41, 0}, {5.37, 9.93, 0}}}, {3.6, 3.6, 3.6}, nullptr);
    const Image image = renderer.render();
    std::set<std::tuple<int, int, int>> colours;
    for (int y = 30; y < 60; ++y)
        for (int x = 40; x < 60; ++x)
            colours.insert({image.at(x, y).r, image.at(x, y).g, image.at(x, y).b});
    EXPECT_EQ(colours.size(), 1u);
    EXPECT_EQ(renderer.colourScale().bandOf(3.6), 4) << "the upper band, as the legend's marks say";
}

TEST(SoftwareRenderer, SmoothsShallowBendsAndKeepsSharpOnes) {
    // Two strips meeting along x = 5 at an angle, seen from above.
    const auto litAcrossTheBend = [](double degrees) {
        const double rise = 5 * std::tan(degrees * 3.14159265358979 / 180);
        SoftwareRenderer renderer(topView());
        renderer.drawPolygon(std::vector<Xyz>{{0, 0, 0}, {5, 0, 0}, {5, 10, 0}, {0, 10, 0}}, {});
        renderer.drawPolygon(std::vector<Xyz>{{5, 0, 0}, {10, 0, -rise}, {10, 10, -rise}, {5, 10, 0}}, {});
        const Image image = renderer.render();
        return std::abs(static_cast<int>(image.at(48, 50).r) - static_cast<int>(image.at(51, 50).r));
    };
    EXPECT_LE(litAcrossTheBend(15), 2);
    EXPECT_GE(litAcrossTheBend(60), 10);
}

TEST(SoftwareRenderer, ProjectsAsItDrawsWithTheViewerOnTheEyeSide) {
    SoftwareRenderer renderer(View::threeQuarter(std::vector<Xyz>{{0, 0, 0}, {4, 2, 1}}, 300, 200));
    Xyz eye{}, target{}, near{}, far{};
    renderer.getEyePoint(eye);
    renderer.getTargetPoint(target);
    renderer.project(target + 0.1 * (eye - target), near);
    renderer.project(target - 0.1 * (eye - target), far);
    EXPECT_LT(near[2], far[2]);
    EXPECT_NEAR(near[0], 150, 1e-9);
    EXPECT_NEAR(near[1], 100, 1e-9);
    const Xyz corner = renderer.view().toScreen({4, 2, 1});
    Xyz projected{};
    renderer.project({4, 2, 1}, projected);
    EXPECT_EQ(projected, corner);
}

} // namespace
} // namespace tessara::host
