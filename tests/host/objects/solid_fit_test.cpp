#include "host/objects/mesh.h"
#include "host/objects/solid_fit.h"
#include "tests/support/qel/live_qel.h"
#include "tests/support/solids/solids.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>

namespace tessara::testing {
namespace {

using host::SolidFit;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr double kSide = 10.0;

/// The entity of the cube [0, 10]^3 that a point lies on, found by how many of its coordinates are on a side.
Topoid entityAt(const host::SolidModel& cube, const Xyz& point) {
    const auto onSide = [](double c) { return c == 0.0 || c == kSide; };
    const auto sides = std::ranges::count_if(point, onSide);
    return sides == 0 ? 0 : cube.nearest(static_cast<int>(3 - sides), point);
}

/// The cube in six elements about its diagonal from the origin, with straight sides. The diagonal of the top face runs
/// from (0, 0, 10) to (10, 10, 10).
class CubeMesh {
public:
    explicit CubeMesh(const host::SolidModel& cube) : cube_(cube) {
        constexpr std::array<std::array<int, 3>, 6> kAxisOrders{
            {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
        for (const auto& order : kAxisOrders) {
            std::array<Xyz, 4> corners{};
            for (std::size_t k = 1; k < 4; ++k) {
                corners[k] = corners[k - 1];
                corners[k][static_cast<std::size_t>(order[k - 1])] = kSide;
            }
            if (sixVolume(corners) < 0)
                std::swap(corners[2], corners[3]);
            std::vector<std::int32_t> indices;
            indices.reserve(kTet10NodeCount);
            for (const Xyz& corner : corners)
                indices.push_back(node(corner));
            for (const auto& [a, b] : kTet10EdgeCorners)
                indices.push_back(
                    node(middle(corners[static_cast<std::size_t>(a)], corners[static_cast<std::size_t>(b)])));
            elements_.push_back(std::make_unique<host::MeshElement>(indices));
        }
    }

    void move(const Xyz& from, const Xyz& to) { points_.at(numbers_.at(from)) = to; }

    std::unique_ptr<host::Mesh> mesh() const {
        MeshNodes nodes;
        for (std::size_t i = 0; i < points_.size(); ++i) {
            const Topoid entity = entityAt(cube_, original_[i]);
            nodes.push_back(
                std::make_unique<host::MeshNode>(points_[i], entity ? std::vector{entity} : std::vector<Topoid>{}));
        }
        MeshElements elements;
        for (const auto& element : elements_)
            elements.push_back(std::make_unique<host::MeshElement>(*element));
        auto mesh = std::make_unique<host::Mesh>();
        mesh->setNodesAndElements(std::move(nodes), std::move(elements));
        return mesh;
    }

private:
    static Xyz middle(const Xyz& a, const Xyz& b) { return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2}; }
    static double sixVolume(const std::array<Xyz, 4>& c) {
        const auto d = [&](std::size_t k, std::size_t axis) { return c[k][axis] - c[0][axis]; };
        return d(1, 0) * (d(2, 1) * d(3, 2) - d(2, 2) * d(3, 1)) - d(1, 1) * (d(2, 0) * d(3, 2) - d(2, 2) * d(3, 0)) +
               d(1, 2) * (d(2, 0) * d(3, 1) - d(2, 1) * d(3, 0));
    }

    std::int32_t node(const Xyz& point) {
        const auto [place, isNew] = numbers_.try_emplace(point, static_cast<std::int32_t>(points_.size()));
        if (isNew) {
            points_.push_back(point);
            original_.push_back(point);
        }
        return place->second;
    }

    const host::SolidModel& cube_;
    std::map<Xyz, std::int32_t> numbers_;
    std::vector<Xyz> points_, original_;
    MeshElements elements_;
};

class ShownEntities final : public QelHighlighter {
public:
    explicit ShownEntities(std::vector<Topoid>& shown) : shown_(shown) {}
    void highlight(Topoid entity, bool on) override {
        if (on)
            shown_.push_back(entity);
    }

private:
    std::vector<Topoid>& shown_;
};

class SolidFitTest : public ::testing::Test {
protected:
    const std::shared_ptr<host::SolidModel> cube_ = box(kSide, kSide, kSide).model();
    const Topoid top_ = cube_->nearest(kFaceDimension, {5, 5, kSide});
    CubeMesh cubeMesh_{*cube_};
};

TEST_F(SolidFitTest, AnExactMeshFitsAndABulgeIsPinnedOnItsFace) {
    const SolidFit exact = host::measureFit(*cubeMesh_.mesh(), *cube_);
    EXPECT_NEAR(exact.volumeError, 0.0, 1e-12);
    EXPECT_NEAR(exact.areaError, 0.0, 1e-12);
    EXPECT_NEAR(exact.worstFaceError, 0.0, 1e-12);
    EXPECT_TRUE(exact.isClose());

    // Raising the middle of the top's diagonal by h bulges each of its two triangles of area 50 by h * 50 / 3.
    constexpr double kRise = 1.0;
    cubeMesh_.move({5, 5, kSide}, {5, 5, kSide + kRise});
    const SolidFit bulged = host::measureFit(*cubeMesh_.mesh(), *cube_);
    EXPECT_NEAR(bulged.volumeError, 2 * 50 * kRise / 3 / 1000, 1e-12);
    EXPECT_GT(bulged.areaError, 0.0);
    EXPECT_EQ(bulged.worstFace, top_);
    EXPECT_NEAR(bulged.worstFaceError, 6 * bulged.areaError, 1e-12) << "only the top, a sixth of the area, grows";
    EXPECT_FALSE(bulged.isClose());
}

// A mesh that fills a cavity sealed inside the cube leaves out all its walls: they do not count against the area, and
// the filling counts against the volume.
TEST_F(SolidFitTest, ACavityFilledWholeIsNamedAndCountsOnlyByItsVolume) {
    struct Case {
        double thickness;
        bool close;
    };
    for (const auto& [thickness, close] : {Case{0.1, true}, Case{2.0, false}}) {
        SCOPED_TRACE(thickness);
        const auto hollow = box(kSide, kSide, kSide).cut(box(6, thickness, 6).moved({2, 5, 2})).model();
        ASSERT_EQ(hollow->innerShells().size(), 1U);
        const std::vector<Topoid>& walls = hollow->innerShells().front();
        EXPECT_EQ(walls.size(), 6U);

        const SolidFit fit = host::measureFit(*CubeMesh(*hollow).mesh(), *hollow);
        EXPECT_THAT(fit.filledCavities, ElementsAre(walls));
        EXPECT_EQ(fit.facesLeftOut, walls);
        EXPECT_NEAR(fit.areaError, 0.0, 1e-12);
        EXPECT_NEAR(fit.volumeError, 1000 / hollow->roughVolume() - 1, 1e-12);
        EXPECT_EQ(fit.isClose(), close);
    }
    // The cube's own faces left out are no cavity, and count.
    EXPECT_TRUE(cube_->innerShells().empty());
}

// The cube stands for itself with a slot cut 3 deep into its top, whose walls are 3 long: a mesh with the slot closed.
// The walls of a narrow slot are left out of the area, but those of one so wide that the volume it adds is more than
// closing can account for count, although that volume is within the tolerance.
TEST_F(SolidFitTest, ASlotClosedIsLeftOutOfTheAreaOnlyWhereItsVolumeSaysItWasNarrow) {
    struct Case {
        double width;
        bool countsLeftOut;
        bool close;
    };
    for (const auto& [width, countsLeftOut, close] : {Case{0.1, false, true}, Case{1.5, true, false}}) {
        SCOPED_TRACE(width);
        const auto slotted = box(kSide, kSide, kSide).cut(box(width, 3, 4).moved({2, 6, 7})).model();
        EXPECT_TRUE(slotted->innerShells().empty());
        const SolidFit fit = host::measureFit(*CubeMesh(*slotted).mesh(), *slotted);
        EXPECT_EQ(fit.facesLeftOut.size(), 5U) << "two walls, two ends and the floor";
        EXPECT_THAT(fit.filledCavities, ElementsAre());
        EXPECT_NEAR(fit.volumeError, 1000 / slotted->roughVolume() - 1, 1e-12);
        EXPECT_LT(fit.volumeError, host::kFitTolerance);
        EXPECT_EQ(fit.leftOutCount, countsLeftOut);
        // The top less the slot's mouth is all the area that the mesh lacks where the walls do not count.
        const double counted = 600 - 3 * width + (countsLeftOut ? 2 * 9 + 3 * 3 * width : 0);
        EXPECT_NEAR(fit.areaError, 600 / counted - 1, 1e-9);
        EXPECT_EQ(fit.isClose(), close);
    }
}

TEST_F(SolidFitTest, TheHostRefusesAMeshOffItsSolidAndShowsTheFace) {
    LiveQel live;
    std::vector<Topoid> shown;
    live.qel().setModelLayer(new host::ModelLayer(cube_));
    live.qel().setHighlighter(new ShownEntities(shown));

    EXPECT_TRUE(host::fitsCurrentSolid(*cubeMesh_.mesh()));
    // Within the tolerance: a bump of 2 % of the volume less a little.
    cubeMesh_.move({5, 5, kSide}, {5, 5, kSide + 0.59});
    EXPECT_TRUE(host::fitsCurrentSolid(*cubeMesh_.mesh()));
    EXPECT_THAT(shown, ElementsAre());

    cubeMesh_.move({5, 5, kSide}, {5, 5, kSide - 0.61});
    EXPECT_FALSE(host::fitsCurrentSolid(*cubeMesh_.mesh()));
    EXPECT_THAT(shown, ElementsAre(top_));
    EXPECT_THAT(live.takeOutput(), HasSubstr("Mesh off the solid: volume -2.0 %"));
}

} // namespace
} // namespace tessara::testing
