/*
 * Draws pictures of a small box whose values rise along x, decodes the PNG and compares its pixels
 * with an independent calculation of what should be visible. The fixture holds the mesh, its
 * values and `view_`, the framing the test expects; `frameOn` replaces that framing and has to run
 * before `pixelOf` or `expectColourOnlyOn` when the picture frames only a part of the box. Shading
 * changes the drawn colours, so colours are compared by a linear fit or by hue, not for equality.
 * Dark edge lines are allowed for by sampling several points around a pixel.
 */
#include "host/renderer/legend.h"
#include "host/renderer/picture.h"
#include "host/renderer/vector_math.h"
#include "host/renderer/view.h"
#include "tests/host/renderer/box_mesh.h"
#include "tests/host/renderer/png_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tessara::host {
namespace {

using testing::DecodedPng;

// With values from 0 to 100 along x, 3 units of length make up one tenth of the range, and a value
// v lies at x = 0.3 v.
constexpr Xyz kBoxSize{30, 20, 10};

/// A box from the origin to `high`.
struct Block {
    // Low and high may coincide along an axis: a section is given as a block without thickness.
    Xyz low;
    Xyz high;
};

class Picture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerServers(TESSARA_ENGINE_DIR); }

    void SetUp() override {
        // The cells are cubes of side 10, so the planes at x = 13.5 used below pass through the
        // inside of elements and not along their faces.
        mesh_ = testing::boxMesh(kBoxSize, {3, 2, 1});
        for (std::int32_t node = 0; node < mesh_->getNodeCount(); ++node) {
            points_.push_back(mesh_->getNodeCoordinates(node));
            values_.push_back(points_.back()[0] / kBoxSize[0] * 100.0); // 0 to 100 along x
        }
        view_ = View::threeQuarter(points_, kPartFrameWidth, kPartFrameHeight);
    }

    // The values are passed as a view of `values_`, not as a copy, so a result must not outlive
    // the fixture.
    PicturedResult result(bool lowIsCritical = false) const {
        return {"stress", "MPa", "", values_, 0.0, 100.0, lowIsCritical};
    }

    DecodedPng draw(const PictureView& view, bool lowIsCritical = false) const {
        // The size is checked here, once for all callers, since they go on to read pixels at fixed
        // places in the frame.
        DecodedPng png = testing::decodePng(drawPicture(*mesh_, result(lowIsCritical), view));
        EXPECT_EQ(png.width, kPartFrameWidth + kLegendWidth);
        EXPECT_EQ(png.height, kPartFrameHeight);
        return png;
    }

    /// The points around a pixel at which a line of the drawing can cover only some.
    static constexpr std::array<std::pair<int, int>, 5> kAround{{{0, 0}, {-4, 0}, {4, 0}, {0, -4}, {0, 4}}};

    /// Whether the lines of sight through the pixel and the points around it all meet the block, or all miss it.
    std::optional<bool> seesBlock(int x, int y, const Block& block) const {
        // Near the outline some of the five lines hit and others miss. The answer is then empty
        // and the caller leaves the pixel out, because a rounding of the edge could decide it
        // either way.
        int hits = 0;
        for (const auto& [dx, dy] : kAround)
            hits += meetsBlock(x + dx + 0.5, y + dy + 0.5, block) ? 1 : 0;
        return hits == 0 ? std::optional(false) : hits == 5 ? std::optional(true) : std::nullopt;
    }

    /// Frames the view as a picture of only that block would be framed.
    void frameOn(const Block& block, const Xyz& towardViewer = kThreeQuarterView) {
        // The bits of k pick the low or high end of each axis.
        std::vector<Xyz> corners;
        corners.reserve(8);
        for (int k = 0; k < 8; ++k)
            corners.push_back({(k & 1 ? block.high : block.low)[0], (k & 2 ? block.high : block.low)[1],
                               (k & 4 ? block.high : block.low)[2]});
        view_ = View::threeQuarter(corners, kPartFrameWidth, kPartFrameHeight, kFrameMargin, towardViewer);
    }

    /// The screen point of a point of the part.
    std::pair<int, int> pixelOf(const Xyz& point) const {
        // Cutting off the fraction gives the pixel that contains the point, as long as the point
        // lies inside the frame.
        const Xyz s = view_.toScreen(point);
        return {static_cast<int>(s[0]), static_cast<int>(s[1])};
    }

    /// On a grid over the part's frame: colour where the block is seen (but for a line of the drawing through some of
    /// the points around a pixel), none elsewhere.
    void expectColourOnlyOn(const DecodedPng& png, const Block& block) const {
        int onBlock = 0;
        // The grid keeps 4 pixels from the border, so the points of `kAround`, up to 4 pixels
        // away, stay inside the part's frame.
        for (int y = 4; y < kPartFrameHeight - 4; y += 12)
            for (int x = 4; x < kPartFrameWidth - 4; x += 12)
                if (const auto sees = seesBlock(x, y, block)) {
                    int coloured = 0;
                    for (const auto& [dx, dy] : kAround)
                        coloured += saturation(png.at(x + dx, y + dy)) > 40 ? 1 : 0;
                    // Counted so that the test cannot pass on a view in which the block is hardly
                    // seen.
                    onBlock += *sees ? 1 : 0;
                    // On the block one coloured point of the five is enough, as a dark line may
                    // cover the others; off the block not one may be coloured.
                    EXPECT_EQ(coloured > 0, *sees) << "at " << x << ", " << y;
                }
        EXPECT_GT(onBlock, 200) << "the block fills much of the frame";
    }

    // Zero for white, black and any grey, so text, edges and background do not count as colour.
    // For 0x0C2238 it is 56 - 12 = 44.
    static int saturation(std::uint32_t pixel) {
        const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
        return std::max({r, g, b}) - std::min({r, g, b});
    }

    std::unique_ptr<host::Mesh> mesh_;
    std::vector<Xyz> points_;
    std::vector<double> values_;
    View view_;

private:
    bool meetsBlock(double px, double py, const Block& block) const {
        // Undoes the projection: the pixel's offset from the frame's centre, divided by the scale,
        // is a distance in the part's units along right and up. The up term is subtracted because
        // screen y grows downwards.
        const Xyz origin = view_.target() + ((px - 0.5 * kPartFrameWidth) / view_.scale()) * view_.right() -
                           ((py - 0.5 * kPartFrameHeight) / view_.scale()) * view_.up();
        const Xyz& direction = view_.towardViewer();
        // The range starts practically unbounded in both directions, so the whole line counts and
        // not just the half in front of the viewer. Each axis then narrows it to the stretch
        // between its two planes.
        double enter = -1e300, leave = 1e300;
        for (int axis = 0; axis < 3; ++axis) {
            // A line parallel to these planes never crosses them, and dividing by zero would spoil
            // the range. It misses if it runs outside them; otherwise the axis sets no limit.
            if (direction[axis] == 0) {
                if (origin[axis] < block.low[axis] || origin[axis] > block.high[axis])
                    return false;
                continue;
            }
            const double a = (block.low[axis] - origin[axis]) / direction[axis];
            const double b = (block.high[axis] - origin[axis]) / direction[axis];
            enter = std::max(enter, std::min(a, b));
            leave = std::min(leave, std::max(a, b));
        }
        // Equality has to count as a hit: in a block without thickness the line enters and leaves
        // at the same point.
        return enter <= leave;
    }
};

/// Fits seen = share x colour + grey over all channels of the pixels and answers the worst misfit: small when each
/// pixel shows its band's colour under one light.
double misfit(const DecodedPng& png, const std::vector<std::pair<std::pair<int, int>, Rgb>>& expected) {
    std::vector<std::pair<double, double>> channels;
    for (const auto& [at, colour] : expected) {
        const std::uint32_t p = png.at(at.first, at.second);
        const Rgb8 c = toBytes(colour);
        channels.insert(channels.end(), {{c.r, p >> 16 & 0xFF}, {c.g, p >> 8 & 0xFF}, {c.b, p & 0xFF}});
    }
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    // The sums of an ordinary least-squares line: x is the expected channel, y the one seen.
    for (const auto& [x, y] : channels)
        sx += x, sy += y, sxx += x * x, sxy += x * y;
    const double n = static_cast<double>(channels.size());
    const double share = (n * sxy - sx * sy) / (n * sxx - sx * sx), grey = (sy - share * sx) / n;
    // A small slope means that the pixels hardly follow the colours, as on a uniformly grey face,
    // where the line would still fit well. Such a fit is turned into a huge misfit.
    double worst = share > 0.4 ? 0.0 : 1e9;
    for (const auto& [x, y] : channels)
        worst = std::max(worst, std::abs(y - share * x - grey));
    return worst;
}

// The scale is reversed when low values are critical, so both directions are drawn and compared
// with a scale built the same way.
TEST_F(Picture, ShowsTheBoxInTheColoursOfItsValues) {
    for (const bool lowIsCritical : {false, true}) {
        const DecodedPng png = draw({}, lowIsCritical);
        expectColourOnlyOn(png, {{0, 0, 0}, kBoxSize});
        // Along the top, the middle of each tenth of the range shows its band's colour.
        const ColourScale scale(10, 9.0, lowIsCritical);
        std::vector<std::pair<std::pair<int, int>, Rgb>> expected;
        expected.reserve(10);
        // Point x = 3 * band + 1.5 has the value 10 * band + 5: 5 for band 0 and 95 for band 9.
        // The points share the top face, so they are lit alike.
        for (int band = 0; band < 10; ++band)
            expected.push_back({pixelOf({3.0 * band + 1.5, 10, 10}), scale.bandColour(band)});
        EXPECT_LT(misfit(png, expected), 4.0) << (lowIsCritical ? "reversed" : "");
        EXPECT_EQ(png.at(kPartFrameWidth + kLegendWidth - 2, kPartFrameHeight - 2), 0xFFFFFFu);
    }
    // Drawing must not depend on anything that changes between calls, such as the order of a hash
    // or uninitialised memory.
    EXPECT_EQ(drawPicture(*mesh_, result()), drawPicture(*mesh_, result())) << "the same bytes every time";
}

/// The band whose colour has the pixel's hue: light scales a colour and hardly moves its chromaticity.
int nearestBand(std::uint32_t pixel, const ColourScale& scale) {
    // Dividing by the sum cancels brightness: (200, 100, 100) and (100, 50, 50) both give (0.5,
    // 0.25). It also lets byte channels be compared with those of an `Rgb`, whatever their range.
    // The tiny addend keeps black from dividing by zero.
    const auto chromaticity = [](double r, double g, double b) {
        const double sum = r + g + b + 1e-9;
        return std::pair(r / sum, g / sum);
    };
    const auto [pr, pg] = chromaticity(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
    int nearest = -1;
    double best = 1e9;
    for (int band = 0; band < scale.bandCount(); ++band) {
        const Rgb c = scale.bandColour(band);
        const auto [r, g] = chromaticity(c.r, c.g, c.b);
        const double distance = std::hypot(r - pr, g - pg);
        // The strict comparison leaves a tie with the lower band.
        if (distance < best)
            best = distance, nearest = band;
    }
    return nearest;
}

TEST_F(Picture, CutsAwayTheNormalsSideAndColoursTheCap) {
    // The normal points to the side that is removed, so x from 0 to 13.5 remains.
    const DecodedPng png = draw({PictureDisplay::Cut, {13.5, 0, 0}, {1, 0, 0}});
    const Block left{{0, 0, 0}, {13.5, kBoxSize[1], kBoxSize[2]}};
    frameOn(left); // what is left fills the frame
    expectColourOnlyOn(png, left);
    // The cap lies at 45 MPa; the front face beside it runs from 0 to 45.
    const ColourScale scale(10, 9.0, false);
    // The first two points are on the cap, where x = 13.5 means 45 and band 4. On the front face x
    // = 4.5 means 15 and band 1, and x = 10.5 means 35 and band 3.
    for (const auto& [point, band] :
         {std::pair{Xyz{13.5, 10, 5}, 4}, {Xyz{13.5, 3, 8}, 4}, {Xyz{4.5, 0, 5}, 1}, {Xyz{10.5, 0, 5}, 3}}) {
        const auto [x, y] = pixelOf(point);
        EXPECT_EQ(nearestBand(png.at(x, y), scale), band) << point[0] << ", " << point[1] << ", " << point[2];
    }
}

TEST_F(Picture, TurnsToSeeTheCapOfACutThatFacesAway) {
    // The reversed normal removes the low side. The cap now faces towards -x, where a viewer on
    // the +x side could not see it, so the expected direction has a negative x.
    const DecodedPng png = draw({PictureDisplay::Cut, {13.5, 0, 0}, {-1, 0, 0}});
    const Block right{{13.5, 0, 0}, kBoxSize};
    frameOn(right, {-1.0, -1.4, 1.1}); // from the left
    expectColourOnlyOn(png, right);
    const ColourScale scale(10, 9.0, false);
    // On the front face x = 25.5 means 85, hence band 8.
    for (const auto& [point, band] : {std::pair{Xyz{13.5, 10, 5}, 4}, {Xyz{13.5, 3, 8}, 4}, {Xyz{25.5, 0, 5}, 8}}) {
        const auto [x, y] = pixelOf(point);
        EXPECT_EQ(nearestBand(png.at(x, y), scale), band) << point[0] << ", " << point[1] << ", " << point[2];
    }
}

TEST_F(Picture, ShowsASectionOrABandAloneInsideThePartsEdges) {
    // The normal is neither of unit length nor turned towards +x, and the section must come out at
    // the plane all the same. The framing is still that of the whole part, so `view_` stays as
    // `SetUp` left it.
    const DecodedPng section = draw({PictureDisplay::Section, {13.5, 0, 0}, {-2, 0, 0}});
    expectColourOnlyOn(section, {{13.5, 0, 0}, {13.5, kBoxSize[1], kBoxSize[2]}});
    // Values from 20 to 60 lie between x = 6 and x = 18.
    const DecodedPng band = draw({PictureDisplay::Band, {}, {}, 20.0, 60.0});
    expectColourOnlyOn(band, {{6, 0, 0}, {18, kBoxSize[1], kBoxSize[2]}});
    // The part's edges: dark lines along the outline, where nothing else is drawn.
    const auto corner = pixelOf({30, 0, 10});
    EXPECT_LT(band.at(corner.first, corner.second) >> 16 & 0xFF, 128);
}

TEST_F(Picture, SaysSoWhenThePlaneOrTheBandHoldsNothing) {
    // The plane x = 50 lies beyond the box, which ends at 30, and the band lies above the highest
    // value, 100. The cut would remove nothing, yet it must not be drawn as a whole coloured part:
    // a plane that misses the part counts as empty.
    for (const PictureView& view : {PictureView{PictureDisplay::Cut, {50, 0, 0}, {1, 0, 0}},
                                    PictureView{PictureDisplay::Section, {50, 0, 0}, {1, 0, 0}},
                                    PictureView{PictureDisplay::Band, {}, {}, 120.0, 130.0}}) {
        const DecodedPng png = draw(view);
        // Only the part's frame is sampled, because the legend beside it could bring colours of
        // its own.
        int coloured = 0, dark = 0;
        for (int y = 0; y < kPartFrameHeight; y += 3)
            for (int x = 0; x < kPartFrameWidth; x += 3) {
                coloured += saturation(png.at(x, y)) > 40 ? 1 : 0;
                dark += (png.at(x, y) >> 16 & 0xFF) < 100 ? 1 : 0;
            }
        EXPECT_EQ(coloured, 0);
        EXPECT_GT(dark, 100) << "the part's edges and the remark";
    }
}

TEST_F(Picture, DrawsAFieldThatVariesOnlyByRoundOffInOneColour) {
    std::vector<double> noisy(values_.size());
    // Neighbouring node numbers differ by 2e-11, so a scale stretched over the real minimum and
    // maximum would speckle the part with the colours of both ends.
    for (std::size_t node = 0; node < noisy.size(); ++node)
        noisy[node] = 100.0 + (node % 2 ? 1e-11 : -1e-11);
    // This scale is not reversed although one of the pictures is: a constant field must get the
    // colour of band 0 here in both cases, which on a reversed scale is the top band.
    const ColourScale scale(10, 9.0, false);
    for (const bool lowIsCritical : {false, true}) { // neither a high stress nor a low safety factor
        const PicturedResult wobbling{"stress", "MPa", "", noisy, 100.0 - 1e-11, 100.0 + 1e-11, lowIsCritical};
        const DecodedPng png = testing::decodePng(drawPicture(*mesh_, wobbling));
        int coloured = 0;
        for (int y = 4; y < kPartFrameHeight - 4; y += 8)
            for (int x = 4; x < kPartFrameWidth - 4; x += 8)
                if (saturation(png.at(x, y)) > 40) {
                    ++coloured;
                    EXPECT_EQ(nearestBand(png.at(x, y), scale), 0) << "at " << x << ", " << y;
                }
        EXPECT_GT(coloured, 200);
    }
    const PicturedResult wobbling{"stress", "MPa", "", noisy, 100.0 - 1e-11, 100.0 + 1e-11, false};

    // Comparing whole files covers the legend as well as the part, so the noise must not show in
    // the labels either.
    const std::vector<double> exact(values_.size(), 100.0);
    EXPECT_EQ(drawPicture(*mesh_, wobbling), drawPicture(*mesh_, {"stress", "MPa", "", exact, 100.0, 100.0, false}))
        << "drawn and labelled as the constant it is";
}

TEST_F(Picture, RefusesWhatItCannotDraw) {
    PicturedResult shortResult = result();
    // Ten values for a mesh of 105 nodes: drawing on would read past the end of the values.
    shortResult.values = shortResult.values.first(10);
    EXPECT_THROW(drawPicture(*mesh_, shortResult), std::runtime_error);
    // A normal of zero length gives the plane no direction, and the band after it has its lower
    // limit above its upper one.
    EXPECT_THROW(drawPicture(*mesh_, result(), {PictureDisplay::Section, {1, 1, 1}, {0, 0, 0}}), std::runtime_error);
    EXPECT_THROW(drawPicture(*mesh_, result(), {PictureDisplay::Band, {}, {}, 60.0, 20.0}), std::runtime_error);
    const auto empty = std::make_unique<host::Mesh>();
    EXPECT_THROW(drawPicture(*empty, {"stress", "MPa", "", {}, 0, 1}), std::runtime_error);
}

} // namespace
} // namespace tessara::host
