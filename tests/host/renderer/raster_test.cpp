#include "host/renderer/raster.h"

#include <gtest/gtest.h>

namespace tessara::host {
namespace {

constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kRed{1, 0, 0};
constexpr Rgb kBlue{0, 0, 1};

auto paint(const Rgb& colour) {
    return [colour](const Weights&) { return colour; };
}

TEST(Raster, NearerTrianglesWinWhateverTheOrder) {
    const std::array<Xyz, 3> near{{{1, 1, 1.0}, {9, 1, 1.0}, {1, 9, 1.0}}};
    const std::array<Xyz, 3> far{{{1, 1, 2.0}, {9, 1, 2.0}, {9, 9, 2.0}}};
    for (const bool isNearFirst : {true, false}) {
        Raster raster(10, 10, 2, kWhite);
        raster.fillTriangle(isNearFirst ? near : far, {}, paint(isNearFirst ? kRed : kBlue));
        raster.fillTriangle(isNearFirst ? far : near, {}, paint(isNearFirst ? kBlue : kRed));
        const Image image = raster.resolve();
        EXPECT_EQ(image.at(3, 2), toBytes(kRed)) << "where both lie";
        EXPECT_EQ(image.at(8, 6), toBytes(kBlue)) << "where only the far one lies";
        EXPECT_EQ(image.at(2, 8), toBytes(kWhite)) << "outside the far one, beyond the near one's tip";
    }
}

TEST(Raster, TrianglesSharingAnEdgeCoverEachSampleOnce) {
    // A square of whole pixels, split along its diagonal, in both windings and with the diagonal either way.
    for (const bool isOtherDiagonal : {false, true})
        for (const bool isReversed : {false, true}) {
            std::array<std::array<Xyz, 3>, 2> halves = {
                {{{{2, 2, 0}, {6, 2, 0}, {6, 6, 0}}}, {{{2, 2, 0}, {6, 6, 0}, {2, 6, 0}}}}};
            if (isOtherDiagonal)
                halves = {{{{{2, 2, 0}, {6, 2, 0}, {2, 6, 0}}}, {{{6, 2, 0}, {6, 6, 0}, {2, 6, 0}}}}};
            Raster raster(8, 8, 3, kWhite);
            int shaded = 0;
            for (auto half : halves) {
                if (isReversed)
                    std::swap(half[1], half[2]);
                raster.fillTriangle(half, {}, [&](const Weights&) { return ++shaded, kRed; });
            }
            EXPECT_EQ(shaded, 4 * 4 * 9);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    EXPECT_EQ(raster.coverage(x, y), x >= 2 && x < 6 && y >= 2 && y < 6 ? 1.0 : 0.0) << x << ", " << y;
        }
}

TEST(Raster, PartlyCoveredPixelsBlendAndWeightsFollowTheCorners) {
    Raster raster(4, 4, 4, kWhite);
    Weights atCentre{};
    // A triangle whose hypotenuse crosses pixel (1, 0) from corner to corner.
    raster.fillTriangle({{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}}, {}, [&](const Weights& w) {
        atCentre = w;
        return kBlue;
    });
    EXPECT_NEAR(raster.coverage(1, 0), 0.5, 1e-12 + 2.0 / 16) << "half the pixel, to a sample's diagonal";
    EXPECT_EQ(raster.coverage(0, 0), 1.0);
    const Rgb8 blend = raster.resolve().at(1, 0);
    EXPECT_GT(blend.r, 40);
    EXPECT_LT(blend.r, 215);
    EXPECT_EQ(blend.b, 255);
    EXPECT_NEAR(atCentre[0] + atCentre[1] + atCentre[2], 1.0, 1e-12);
    EXPECT_GE(std::min({atCentre[0], atCentre[1], atCentre[2]}), 0.0);

    // Weights are those of the corners as given, whichever way they wind.
    for (const bool isReversed : {false, true}) {
        Raster probe(8, 8, 1, kWhite);
        std::array<Xyz, 3> corners{{{0, 0, 0}, {8, 0, 0}, {0, 8, 0}}};
        if (isReversed)
            std::swap(corners[1], corners[2]);
        Weights seen{};
        probe.fillTriangle(corners, {}, [&](const Weights& w) {
            seen = w;
            return kRed;
        });
        // The last sample filled is the one at (0.5, 6.5), near the corner at (0, 8).
        const int nearCorner = isReversed ? 1 : 2;
        EXPECT_NEAR(seen[nearCorner], 6.5 / 8, 1e-12);
        EXPECT_NEAR(seen[0], 1 - 7.0 / 8, 1e-12);
    }
}

TEST(Raster, ClipsWhatReachesFarOffTheFrameAndSkipsWhatIsNotANumber) {
    Raster raster(6, 4, 2, kWhite);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    raster.fillTriangle({{{0, 0, nan}, {6, 0, 0}, {0, nan, 0}}}, {}, paint(kBlue));
    raster.drawLine({0, 0, 0}, {nan, 3, 0}, 2, kBlue, 0);
    EXPECT_EQ(raster.resolve().pixels, Raster(6, 4, 2, kWhite).resolve().pixels);
    raster.fillTriangle({{{-1e12, -1e12, 1}, {1e12, -1e12, 1}, {0, 1e12, 1}}}, {}, paint(kRed));
    raster.drawLine({-1e15, 2, 0}, {1e15, 2, 0}, 2, kBlue, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(raster.coverage(x, y), 1.0) << x << ", " << y;
    EXPECT_EQ(raster.resolve().at(3, 1).b, 255);
}

TEST(Raster, LinesShowOnTheirFacesButNotThroughThem) {
    // A face seen almost edge-on, its depth growing by 2 a pixel to the right, and a line down it across the slope:
    // half its width lies behind the face unless the face is pushed back.
    struct Case {
        DepthOffset offset;
        double behind; ///< How far the line lies behind the face, in depth.
        double shown;  ///< The share of the line that shows.
    };
    for (const Case& c :
         {Case{{1.75}, 0, 1}, Case{{0}, 0, 0.5}, Case{{1.75}, 2, 1}, Case{{1.75}, 10, 0}, Case{{1.75, 1.0}, 2, 0}}) {
        Raster raster(40, 40, 4, kWhite);
        raster.fillTriangle({{{0, 0, 0}, {40, 0, 80}, {0, 40, 0}}}, c.offset, paint(kRed));
        raster.drawLine({15.5, 5, 31 + c.behind}, {15.5, 20, 31 + c.behind}, 1.5, {0, 0, 0}, 1e-6);
        const Image image = raster.resolve();
        EXPECT_NEAR(1 - image.at(15, 12).r / 255.0, c.shown, 0.13)
            << "offset " << c.offset.pixels << " up to " << c.offset.limit << ", " << c.behind << " behind";
        EXPECT_EQ(image.at(5, 30), toBytes(kRed)) << "the face away from the line";
    }
}

} // namespace
} // namespace tessara::host
