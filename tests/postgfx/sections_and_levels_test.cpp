// Sections, iso-surfaces and value bands of linear fields on a box, against their closed forms.

#include "box_model.h"
#include "postgfx/iso_surfaces.h"
#include "postgfx/section_display.h"
#include "postgfx/value_band.h"

#include <numbers>

namespace tessara::postgfx::testing {
namespace {

// The normal may have any length, as the case with (0, -3, 0) shows. The reference is a direction
// lying in the plane, and the area is what the plane cuts from the 2 by 1.5 by 1 box.
struct PlaneCase {
    const char* name;
    Xyz point;
    Xyz normal;
    Xyz reference;
    double area;
};

TEST(Section, AreaOfEveryPlaneIsTheBoxsCrossSection) {
    // The oblique plane is y + z = 1.25. In the 1.5 by 1 end face it runs from (0.25, 1) to (1.25,
    // 0), a length of the square root of 2, and it extends over the 2 units of x.
    const double diagonal = std::numbers::sqrt2;
    const PlaneCase cases[]{
        {"between nodes", {0.77, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1.5},
        {"through corner nodes", {2.0 / 3, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1.5},
        {"through mid-side nodes", {1.0 / 3, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1.5},
        {"facing down the y axis", {0, 0.9, 0}, {0, -3, 0}, {1, 0, 0}, 2.0},
        {"oblique", {1.0, 0.75, 0.5}, {0, 1, 1}, {1, 0, 0}, 2.0 * diagonal},
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box for each case keeps an earlier plane or offset from reaching the next one.
        BoxModel box(kBox, kCells, linearInX);
        RecordingRenderer renderer;
        ASSERT_EQ(box.model.selectDisplay(post_display::kSection), 1);
        box.model.section()->setSectionPlane(c.point, c.normal, c.reference);
        box.model.draw(&renderer, post_display::kSection, post_draw_mode::kPolygons, nullptr);
        EXPECT_TRUE(renderer.polygons.empty()) << "a plane alone shows nothing";
        // Setting the offset is what makes the section, even when the offset is zero.
        box.model.section()->setSectionOffset(0.0);
        renderer.clear();
        box.model.draw(&renderer, post_display::kSection, post_draw_mode::kPolygons, nullptr);
        // The total area also exposes pieces counted twice. The plane x = 2/3 runs along faces
        // shared by the cells on either side, and taking it from both would give 3 instead of 1.5.
        EXPECT_NEAR(drawnArea(renderer), c.area, kTight);
        for (const auto& polygon : renderer.polygons)
            for (const Xyz& p : polygon.positions)
                EXPECT_NEAR(dot(minus(p, c.point), unitOrZero(c.normal)), 0.0, kTight);
    }
}

TEST(Section, OffsetMovesThePlaneAlongItsNormalAndColoursFollowTheValues) {
    BoxModel box(kBox, kCells, linearInX);
    box.model.selectDisplay(post_display::kSection);
    // A null renderer is passed on purpose: the call must cope with it, and the next one sets the
    // scale that the colours are checked against.
    box.model.setColourScale(post_colour_scale::kTenSteps, 0, nullptr, 1, 5, 1);
    RecordingRenderer renderer;
    box.model.setColourScale(post_colour_scale::kTenSteps, 7, &renderer, 1.0, 5.0, 1);
    box.model.section()->setSectionPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // The plane passes through the origin, so the offset alone brings it to x = 1.25, where the
    // field is 3.5.
    box.model.section()->setSectionOffset(1.25);
    box.model.draw(&renderer, post_display::kSection, post_draw_mode::kColoured, nullptr);
    ASSERT_FALSE(renderer.colouredTriangles.empty());
    double area = 0;
    for (const auto& t : renderer.colouredTriangles) {
        area += polygonArea(t.corners);
        // The value 2 x + 1 = 3.5 is 5/8 of the way from 1 to 5, on a scale of 0 to 9.
        for (const double s : t.scaled)
            EXPECT_NEAR(s, 9 * 2.5 / 4, 1e-9);
        EXPECT_FALSE(t.hasVectors);
        EXPECT_NEAR(t.corners[0][0], 1.25, kTight);
    }
    EXPECT_NEAR(area, 1.5, kTight);
}

TEST(Section, ZeroNormalOrReferenceChangesNothing) {
    BoxModel box(kBox, kCells, linearInX);
    box.model.selectDisplay(post_display::kSection);
    SectionDisplay& section = *box.model.section();
    // The offset comes before any plane here, the reverse of the usual order.
    section.setSectionOffset(0.5);
    EXPECT_TRUE(section.polygons().empty()) << "an offset without a plane sections nothing";
    section.setSectionPlane({0.5, 0, 0}, {1, 0, 0}, {0, 1, 0});
    section.setSectionOffset(0.0);
    const std::size_t before = section.polygons().size();
    // A section must exist first, or the unchanged count below would prove nothing.
    ASSERT_GT(before, 0u);
    // Each of the two calls has one zero vector and is otherwise valid, so both the normal and the
    // reference are tested for being refused.
    section.setSectionPlane({0.1, 0, 0}, {0, 0, 0}, {0, 1, 0});
    section.setSectionPlane({0.1, 0, 0}, {1, 0, 0}, {0, 0, 0});
    EXPECT_EQ(section.polygons().size(), before);
    EXPECT_NEAR(listArea(box.model, section.polygons()), 1.5, kTight);
}

/// The area where a plane z = height meets the solid that the flat sub-triangles of the element's faces bound:
/// each sub-triangle crossed by the plane gives a piece of the outline, turned anticlockwise about +z by the
/// sub-triangle's outward normal, and the outline's shoelace sum is twice the area.
double subTriangleSectionArea(const PostModel& model, std::int32_t element, double height) {
    const double* xyz = model.coordinates();
    // The coordinates are stored as three consecutive numbers per node.
    const auto at = [xyz](std::int32_t node) { return Xyz{xyz[3 * node], xyz[3 * node + 1], xyz[3 * node + 2]}; };
    double twice = 0;
    for (int f = 0; f < kTetFaceCount; ++f) {
        const auto nodes = model.faceNodes(element, f);
        for (const auto& sub : kFaceSubTriangles) {
            std::array<Xyz, 3> p{};
            for (std::size_t k = 0; k < 3; ++k)
                p[k] = at(nodes[static_cast<std::size_t>(sub[k])]);
            std::vector<Xyz> ends;
            for (std::size_t k = 0; k < 3; ++k) {
                const Xyz& a = p[k];
                const Xyz& b = p[(k + 1) % 3];
                // A corner exactly on the plane counts as below it, so no crossing is found twice
                // at a shared corner. The two heights differ whenever the test holds, so the
                // divisor is never zero. From z = 0 to z = 0.3 at height 0.1, t is 1/3.
                if ((a[2] > height) != (b[2] > height)) {
                    const double t = (height - a[2]) / (b[2] - a[2]);
                    ends.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), height});
                }
            }
            // Three corners on two sides of a plane always give two crossed edges, and none when
            // all lie on one side. The latter adds nothing to the outline.
            if (ends.size() != 2)
                continue;
            // This points outward only while the sub-triangle's corners run anticlockwise as seen
            // from outside the element.
            const Xyz outward = cross(minus(p[1], p[0]), minus(p[2], p[0]));
            // For an outward normal along +x this gives +y, the anticlockwise direction on that
            // side. A piece running the other way would enter the sum with the wrong sign.
            const Xyz along = cross(Xyz{0, 0, 1}, outward);
            if (dot(minus(ends[1], ends[0]), along) < 0)
                std::swap(ends[0], ends[1]);
            // Each piece adds its own term, so the pieces need not be joined or sorted into an
            // outline first.
            twice += ends[0][0] * ends[1][1] - ends[0][1] * ends[1][0];
        }
    }
    return twice / 2;
}

TEST(Section, ACurvedElementCrossedFourTimesOnAFaceIsSectionedOnce) {
    TableMesh mesh;
    mesh.nodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mesh.addTet({0, 1, 2, 3});
    // The middle of edge 0-1 rises out of the base, so the plane z = 0.1 crosses face 0-1-3 four times.
    mesh.nodes[static_cast<std::size_t>(mesh.elements[0][4])] = {0.5, 0, 0.3};
    // The coordinates are taken after the node was moved; taken earlier, they would describe a
    // straight edge.
    const std::vector<double> coordinates = mesh.coordinates();
    PostModel model;
    ASSERT_EQ(model.initialise(kPostElementTet10, mesh), 1);
    model.setNodeCoordinates(coordinates.data(), 0);
    ASSERT_EQ(model.selectDisplay(post_display::kSection), 1);
    // The first two heights lie below the raised node at 0.3 and cross the face four times. The
    // third lies above it and crosses the face only twice, the ordinary case.
    for (const double height : {0.1, 0.2, 0.45}) {
        SCOPED_TRACE(height);
        model.section()->setSectionPlane({0, 0, height}, {0, 0, 1}, {1, 0, 0});
        model.section()->setSectionOffset(0.0);
        const double expected = subTriangleSectionArea(model, 0, height);
        // The reference area must be positive, or an empty section could agree with it.
        ASSERT_GT(expected, 0.0);
        EXPECT_NEAR(listArea(model, model.section()->polygons()), expected, kTight);
        for (const auto& polygon : model.section()->polygons())
            for (const Xyz& p : polygon->positions(model, coordinates.data()))
                EXPECT_NEAR(p[2], height, kTight);
    }
}

// The field is a plain function pointer, so a lambda in the table of cases must not capture
// anything.
struct LevelCase {
    const char* name;
    double (*field)(const Xyz&);
    double level;
    double area;
};

TEST(IsoSurface, AreaAtEveryLevelIsTheClosedForm) {
    // The field 2 x + 1 turns a wanted x into a level, such as 2.54 for x = 0.77, and its largest
    // value is 5. The level 1 coincides with the face x = 0, which must still be given once and in
    // full. For y + z = 1 the line runs from (0, 1) to (1, 0), as long as at 1.25.
    const LevelCase cases[]{
        {"between nodes", linearInX, 1 + 2 * 0.77, 1.5},
        {"through corner nodes", linearInX, 1 + 2 * (2.0 / 3), 1.5},
        {"through mid-side nodes", linearInX, 1 + 2 * (1.0 / 3), 1.5},
        {"at the minimum, on the boundary", linearInX, 1.0, 1.5},
        {"oblique", [](const Xyz& p) { return p[1] + p[2]; }, 1.25, 2.0 * std::numbers::sqrt2},
        {"oblique through nodes", [](const Xyz& p) { return p[1] + p[2]; }, 1.0, 1.0 * 2 * std::numbers::sqrt2},
        {"outside the range", linearInX, 6.0, 0.0},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoxModel box(kBox, kCells, c.field);
        ASSERT_EQ(box.model.selectDisplay(post_display::kIsoSurfaces), 1);
        ASSERT_EQ(box.model.isoSurfaces()->setLevels(1, &c.level), 1);
        EXPECT_NEAR(listArea(box.model, box.model.isoSurfaces()->levelPolygons()[0]), c.area, kTight);
    }
}

TEST(IsoSurface, AutomaticLevelsLieInTheMiddleOfEqualBands) {
    BoxModel box(kBox, kCells, [](const Xyz& p) { return 4 * p[0]; });
    box.model.selectDisplay(post_display::kIsoSurfaces);
    IsoSurfaceDisplay& iso = *box.model.isoSurfaces();
    // The field runs from 0 to 8, so four bands are 2 wide and their middles are 1, 3, 5 and 7.
    ASSERT_EQ(iso.setAutoLevels(4), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(iso.levels()[static_cast<std::size_t>(i)], 1.0 + 2 * i);
        EXPECT_NEAR(listArea(box.model, iso.levelPolygons()[static_cast<std::size_t>(i)]), 1.5, kTight);
    }

    // New values with a new range: the next draw spreads the levels over it.
    std::vector<double> doubled = box.values;
    for (double& v : doubled)
        v *= 2;
    box.model.setNodalValues(doubled.data(), post_value_mode::kFindRange);
    RecordingRenderer renderer;
    // The levels follow the new range only at this draw. The range is now 0 to 16, the bands are 4
    // wide and the last middle is 14.
    box.model.draw(&renderer, post_display::kIsoSurfaces, post_draw_mode::kPolygons, nullptr);
    EXPECT_DOUBLE_EQ(iso.levels()[3], 14.0);
    EXPECT_TRUE(renderer.polygons.empty()) << "iso-surfaces send no geometry";
}

TEST(IsoSurface, LevelCountsBeyondThirtyAreRefusedAndEqualValuesGiveNothing) {
    BoxModel box(kBox, kCells, linearInX);
    box.model.selectDisplay(post_display::kIsoSurfaces);
    IsoSurfaceDisplay& iso = *box.model.isoSurfaces();
    std::vector<double> levels(31, 2.0);
    EXPECT_EQ(iso.setLevels(31, levels.data()), 0);
    EXPECT_EQ(iso.setAutoLevels(-1), 0);
    // Thirty is the largest count accepted, and the levels may all be equal.
    EXPECT_EQ(iso.setLevels(30, levels.data()), 1);
    EXPECT_EQ(iso.levelCount(), 30);

    // The level equals every nodal value exactly, so no element has a value on either side of it
    // and there is no surface to build.
    std::vector<double> flat(box.values.size(), 3.0);
    box.model.setNodalValues(flat.data(), post_value_mode::kFindRange);
    const double level = 3.0;
    iso.setLevels(1, &level);
    EXPECT_TRUE(iso.levelPolygons()[0].empty());
    EXPECT_DOUBLE_EQ(iso.levels()[0], 3.0) << "the levels are kept even when nothing is built";
}

TEST(ValueBand, HoldsTheSurfaceInTheBandClosedByItsBounds) {
    BoxModel box(kBox, kCells, linearInX);
    RecordingRenderer renderer;
    ASSERT_EQ(box.model.selectDisplay(post_display::kValueBand), 1);
    ASSERT_NE(box.model.exteriorFaces(), nullptr) << "the band rests on the exterior faces";
    // The recorder is cleared between the bands, since drawnArea adds up everything it holds.
    const auto bandArea = [&](double low, double high) {
        box.model.selectDisplay(post_display::kValueBand);
        box.model.valueBand()->setValueBand(low, high);
        renderer.clear();
        box.model.draw(&renderer, post_display::kValueBand, post_draw_mode::kTriangles, nullptr);
        return drawnArea(renderer);
    };
    // x in [0.5, 1.3]: strips of 0.8 round the four sides, and the two bound surfaces.
    EXPECT_NEAR(bandArea(2.0, 3.6), 0.8 * 5 + 2 * 1.5, kTight);
    // The upper bound falls on x = 2/3, where cells meet. The bound surface must still count once,
    // for 5/6 + 3.
    EXPECT_NEAR(bandArea(2.0, 2 * (2.0 / 3) + 1), (2.0 / 3 - 0.5) * 5 + 2 * 1.5, kTight) << "a bound through nodes";
    // The band is wider than the range 1 to 5, so no bound surface closes it and only the outer
    // faces remain.
    EXPECT_NEAR(bandArea(0.0, 9.0), 2 * (2 * 1.5 + 2 * 1 + 1.5 * 1), kTight) << "the whole surface";
    // The whole band lies above the largest value of 5, so the area is exactly zero rather than
    // merely small.
    EXPECT_EQ(bandArea(6.0, 7.0), 0.0);
    const std::size_t before = box.model.valueBand()->polygons().size();
    box.model.valueBand()->setValueBand(3.0, 2.0);
    EXPECT_EQ(box.model.valueBand()->polygons().size(), before) << "low above high changes nothing";
}

TEST(ValueBand, BuildsNothingWithoutValues) {
    BoxModel box(kBox, kCells, linearInX);
    // The values go before the display is selected. Selecting still succeeds, and only the
    // building of the band is left out.
    box.model.releaseValues();
    ASSERT_EQ(box.model.selectDisplay(post_display::kValueBand), 1);
    box.model.valueBand()->setValueBand(0.0, 9.0);
    EXPECT_TRUE(box.model.valueBand()->polygons().empty());
}

} // namespace
} // namespace tessara::postgfx::testing
