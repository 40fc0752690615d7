// Cuts with their caps, feature edges and probe lines on a box.

#include "box_model.h"
#include "postgfx/cut_display.h"
#include "postgfx/exterior_faces.h"
#include "postgfx/feature_edges.h"
#include "postgfx/probe_line.h"
#include "postgfx/section_display.h"
#include "postgfx/value_band.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessara::postgfx::testing {
namespace {

double boxArea(double x, double y, double z) {
    return 2 * (x * y + y * z + z * x);
}

/// Faces and caps as drawn.
double surfaceArea(PostModel& model) {
    RecordingRenderer renderer;
    model.draw(&renderer, post_display::kExteriorFaces, post_draw_mode::kPolygons, nullptr);
    return drawnArea(renderer);
}

double edgeLength(PostModel& model) {
    RecordingRenderer renderer;
    model.draw(&renderer, post_display::kFeatureEdges, post_draw_mode::kPolygons, nullptr);
    double total = 0;
    for (const auto& [from, to] : renderer.segments)
        total += length(minus(to, from));
    return total;
}

TEST(ExteriorFaces, AreOnlyTheFacesOfOneElement) {
    BoxModel box(kBox, kCells, linearInX);
    ASSERT_EQ(box.model.selectDisplay(post_display::kExteriorFaces), 1);
    // Two triangles on each square of each side.
    EXPECT_EQ(box.model.exteriorFaces()->faces().size(), 2u * 6 * kCells * kCells);
    EXPECT_NEAR(surfaceArea(box.model), boxArea(2, 1.5, 1), kTight);

    RecordingRenderer renderer;
    const double offset[3]{10, 20, 30};
    box.model.draw(&renderer, post_display::kExteriorFaces, post_draw_mode::kPolygons, offset);
    const auto& shifted = renderer.polygons.front().positions;
    EXPECT_TRUE(std::ranges::all_of(shifted, [](const Xyz& p) { return p[0] >= 10 && p[1] >= 20 && p[2] >= 30; }));
    renderer.clear();
    box.model.draw(&renderer, post_display::kExteriorFaces, post_draw_mode::kTriangles, offset);
    EXPECT_EQ(renderer.polygons.size(), 4u * box.model.exteriorFaces()->faces().size()) << "four flat sub-triangles";
    EXPECT_NEAR(drawnArea(renderer), boxArea(2, 1.5, 1), kTight) << "the offset is for whole polygons only";
    renderer.clear();
    box.model.draw(&renderer, post_display::kExteriorFaces, 7, nullptr);
    EXPECT_EQ(renderer.calls(), 2) << "an unknown mode still opens the drawing";
}

TEST(ExteriorFaces, PairOffAFaceThatMoreThanTwoElementsShare) {
    // Tetrahedra on one triangle, with apexes on alternate sides: as a broken mesh may have them.
    const struct {
        int apexes;
        std::size_t faces;
    } cases[] = {{1, 4}, {2, 6}, {3, 10}, {4, 12}};
    // Each tetrahedron has three side faces of its own, and the shared one is left over only for
    // an odd number: three elements give 9 + 1 = 10 faces, four give 12 + 0.
    for (const auto& [apexes, faces] : cases) {
        TableMesh mesh;
        mesh.nodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (int i = 0; i < apexes; ++i) {
            const auto apex = static_cast<std::int32_t>(mesh.nodes.size());
            // Apex heights run 1, -2, 3, -4, so no two tetrahedra share an apex and only the base
            // triangle can pair off.
            mesh.nodes.push_back({0.3, 0.3, (i % 2 == 0 ? 1.0 : -1.0) * (1 + i)});
            mesh.addTet({0, 1, 2, apex});
        }
        // Declared before the model, and so destroyed after it, because the model is handed the
        // address of this array.
        const std::vector<double> coordinates = mesh.coordinates();
        PostModel model;
        ASSERT_EQ(model.initialise(kPostElementTet10, mesh), 1);
        model.setNodeCoordinates(coordinates.data(), 0);
        ASSERT_EQ(model.selectDisplay(post_display::kExteriorFaces), 1);
        EXPECT_EQ(model.exteriorFaces()->faces().size(), faces) << apexes << " elements";
    }
}

TEST(Cuts, FacesAndCapsHaveTheAreaOfTheCutBox) {
    BoxModel box(kBox, kCells, linearInX);
    ASSERT_EQ(box.model.selectDisplay(post_display::kCuts), 1);
    EXPECT_EQ(box.model.currentDisplayKind(), post_display::kExteriorFaces);
    CutDisplay& cuts = *box.model.cuts();

    // What lies on the side the normal points to goes, here x above 0.77, whatever the normal's
    // length. The area left is 2 * (1.155 + 1.5 + 0.77) = 6.85, with the cap counted as the new
    // end face.
    cuts.addCut({0.77, 0, 0}, {5, 0, 0}, {0, 0, 1});
    EXPECT_NEAR(surfaceArea(box.model), boxArea(0.77, 1.5, 1), kTight);
    cuts.addCut({0.77, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(cuts.cutCount(), 1) << "the same plane cuts once";

    cuts.addCut({0, 1.0, 0}, {0, 1, 0}, {1, 0, 0});
    EXPECT_NEAR(surfaceArea(box.model), boxArea(0.77, 1.0, 1), kTight);
    // A normal along -z takes the lower half away and leaves z from 0.5 to 1.
    cuts.addCut({0, 0, 0.5}, {0, 0, -1}, {1, 0, 0});
    EXPECT_NEAR(surfaceArea(box.model), boxArea(0.77, 1.0, 0.5), kTight);

    // The newest cut goes first: the one in z is undone, and those in x and y stay.
    ASSERT_EQ(cuts.removeLastCut(), 1);
    EXPECT_EQ(cuts.cutCount(), 2);
    EXPECT_NEAR(surfaceArea(box.model), boxArea(0.77, 1.0, 1), kTight);
    cuts.removeLastCut();
    cuts.removeLastCut();
    EXPECT_NEAR(surfaceArea(box.model), boxArea(2, 1.5, 1), kTight);
    EXPECT_EQ(cuts.removeLastCut(), 0);
}

TEST(Cuts, ThroughNodesAndMissingTheMesh) {
    BoxModel box(kBox, kCells, linearInX);
    box.model.selectDisplay(post_display::kCuts);
    CutDisplay& cuts = *box.model.cuts();
    // Three cells over a length of 2 put a layer of nodes at x = 2/3. The plane runs along element
    // faces there instead of through elements, and the cap must still appear once.
    cuts.addCut({2.0 / 3, 0, 0}, {1, 0, 0}, {0, 0, 1});
    EXPECT_NEAR(surfaceArea(box.model), boxArea(2.0 / 3, 1.5, 1), kTight);
    EXPECT_NEAR(edgeLength(box.model), 4 * (2.0 / 3 + 1.5 + 1), kTight);

    box.model.exteriorFaces()->rebuild();
    EXPECT_EQ(cuts.cutCount(), 0) << "a rebuild takes every cut away";
    cuts.addCut({5, 0, 0}, {1, 0, 0}, {0, 0, 1});
    EXPECT_NEAR(surfaceArea(box.model), boxArea(2, 1.5, 1), kTight) << "the whole mesh below the plane stays";
    cuts.addCut({-1, 0, 0}, {1, 0, 0}, {0, 0, 1});
    EXPECT_EQ(surfaceArea(box.model), 0.0) << "the whole mesh above the plane goes";
    EXPECT_TRUE(cuts.cuts().front().cap.empty());

    // A zero normal, a zero reference and a reference along the normal are each refused, so the
    // count stays at the two cuts made above.
    cuts.addCut({1, 0, 0}, {0, 0, 0}, {0, 0, 1});
    cuts.addCut({1, 0, 0}, {1, 0, 0}, {0, 0, 0});
    cuts.addCut({1, 0, 0}, {1, 0, 0}, {2, 0, 0});
    EXPECT_EQ(cuts.cutCount(), 2) << "a cut needs a normal and a reference across it";
}

TEST(FeatureEdges, RunAlongTheTwelveEdgesAndFollowCuts) {
    BoxModel box(kBox, kCells, linearInX);
    ASSERT_EQ(box.model.selectDisplay(post_display::kFeatureEdges), 1);
    EXPECT_NEAR(edgeLength(box.model), 4 * (2 + 1.5 + 1), kTight);
    // Each edge of the mesh along the box's edges, as two segments through its middle node.
    EXPECT_EQ(box.model.featureEdges()->segments().size(), 2u * 12 * kCells);

    box.model.selectDisplay(post_display::kCuts);
    box.model.cuts()->addCut({0.77, 0, 0}, {1, 0, 0}, {0, 0, 1});
    EXPECT_NEAR(edgeLength(box.model), 4 * (0.77 + 1.5 + 1), kTight);
    box.model.cuts()->addCut({0.0, 0.6, 0.0}, {0, 1, 1}, {1, 0, 0});
    // The rebuild takes both cuts away, the slanting one included, and the full edge length of 18
    // is back.
    box.model.exteriorFaces()->rebuild();
    EXPECT_NEAR(edgeLength(box.model), 4 * (2 + 1.5 + 1), kTight);
}

TEST(FeatureEdges, ACurvedSideShowsOnlyWhereItMeetsAnotherSide) {
    // A quarter of a thick ring, r from 1 to 2 and y from 0 to 1.5, each cell of the box bent through 45 degrees:
    // every node, mid-side ones too, lies on the ring's surfaces, so its elements are curved.
    BoxModel box({1, 1.5, 1}, 2, linearInX);
    // x from 0 to 1 becomes the angle from 0 to 90 degrees and z becomes the radius from 1 to 2: a
    // node at (0.5, y, 1) moves to (1.414, y, 1.414).
    for (Xyz& node : box.mesh.nodes) {
        const double angle = node[0] * std::numbers::pi / 2;
        const double radius = 1 + node[2];
        node = {radius * std::cos(angle), node[1], radius * std::sin(angle)};
    }
    // Moving the mesh's nodes does not touch the flat copy the model was given. The assignment
    // replaces that copy, so its new address must be handed over before the next display is built.
    box.coordinates = box.mesh.coordinates();
    box.model.setNodeCoordinates(box.coordinates.data(), 1);
    ASSERT_EQ(box.model.selectDisplay(post_display::kFeatureEdges), 1);

    // An end lies on the ring's edges when two of its six sides pass through it.
    const auto sidesThrough = [](const Xyz& p) {
        const double radius = std::hypot(p[0], p[2]);
        const auto at = [](double value, double side) { return std::abs(value - side) < 1e-9; };
        // Each true comparison adds 1. The point (1, 0, 0) scores 3, for the inner radius, z = 0
        // and y = 0; a point in the middle of a curved side scores 1, and a line there would mark
        // a smooth surface as an edge.
        return at(radius, 1) + at(radius, 2) + at(p[0], 0) + at(p[2], 0) + at(p[1], 0) + at(p[1], 1.5);
    };
    RecordingRenderer renderer;
    box.model.draw(&renderer, post_display::kFeatureEdges, post_draw_mode::kPolygons, nullptr);
    for (const auto& [from, to] : renderer.segments)
        EXPECT_TRUE(sidesThrough(from) >= 2 && sidesThrough(to) >= 2)
            << "a line on a side, from " << from[0] << " " << from[1] << " " << from[2];
    // The four lines along y, the four straight ones across the ring, and the four arcs, each as four chords of
    // 22.5 degrees.
    const double chord = 2 * std::sin(std::numbers::pi / 16);
    // A chord over 22.5 degrees at radius r is 2r sin(11.25 degrees), 0.390 at radius 1. With 6
    // along y, 4 across the ring, and arcs at radii 1 and 2 on both ends, the total is about
    // 19.36.
    EXPECT_NEAR(edgeLength(box.model), 4 * 1.5 + 4 * 1 + 2 * 4 * chord * (1 + 2), kTight);
}

TEST(Cuts, ACapTakenByAnOlderCutStillCutsTheOtherDisplays) {
    BoxModel box(kBox, kCells, linearInX);
    box.model.selectDisplay(post_display::kValueBand);
    // The field 2x + 1 runs from 1 to 5 over the box, so the band holds all of it and its polygons
    // make up the whole surface, caps included.
    box.model.valueBand()->setValueBand(0.0, 9.0);
    box.model.selectDisplay(post_display::kCuts);
    CutDisplay& cuts = *box.model.cuts();
    cuts.addCut({0.77, 0, 0}, {1, 0, 0}, {0, 0, 1});
    EXPECT_NEAR(listArea(box.model, box.model.valueBand()->polygons()), boxArea(0.77, 1.5, 1), kTight);

    // This plane's section lies where the first cut took everything; it keeps x above 1.5.
    cuts.addCut({1.5, 0, 0}, {-1, 0, 0}, {0, 0, 1});
    EXPECT_TRUE(cuts.cuts().front().cap.empty());
    EXPECT_EQ(surfaceArea(box.model), 0.0);
    EXPECT_EQ(edgeLength(box.model), 0.0);
    EXPECT_EQ(listArea(box.model, box.model.valueBand()->polygons()), 0.0);
}

TEST(Cuts, ASectionCutAwayComesBackWithTheRebuild) {
    BoxModel box(kBox, kCells, linearInX);
    box.model.selectDisplay(post_display::kSection);
    // The section at x = 1.5 lies in the part that the cut at 0.77 takes, so its list empties, and
    // undoing the cut has to bring it back whole: 1.5 by 1.
    box.model.section()->setSectionPlane({1.5, 0, 0}, {1, 0, 0}, {0, 0, 1});
    box.model.section()->setSectionOffset(0.0);
    box.model.selectDisplay(post_display::kCuts);
    box.model.cuts()->addCut({0.77, 0, 0}, {1, 0, 0}, {0, 0, 1});
    EXPECT_TRUE(box.model.section()->polygons().empty());
    ASSERT_EQ(box.model.cuts()->removeLastCut(), 1);
    EXPECT_NEAR(listArea(box.model, box.model.section()->polygons()), 1.5, kTight);
}

/// Where a line through the box enters and leaves it, by its slabs.
double chordLength(const Xyz& point, const Xyz& direction) {
    // Both are parameters along the direction, narrowed by one pair of box sides at a time. For
    // the point (0.5, 0.61, 0.5) and direction (0, 1, 0), y gives -0.61 and 0.89, a chord of 1.5.
    double enter = -1e300;
    double leave = 1e300;
    for (std::size_t k = 0; k < 3; ++k) {
        const double a = (0 - point[k]) / direction[k];
        const double b = (kBox[k] - point[k]) / direction[k];
        // A zero component gives infinities, which narrow nothing when the point is between the
        // two sides. For a point on the lower side, as with the line along z through (0, 0, 0.4),
        // it gives 0 / 0, a NaN that fails the comparison; std::max and std::min then return their
        // first argument, so enter and leave must stay first.
        enter = std::max(enter, std::min(a, b));
        leave = std::min(leave, std::max(a, b));
    }
    // A miss leaves enter above leave and counts as 0; the factor turns parameters into length for
    // a direction that is not a unit vector.
    return std::max(leave - enter, 0.0) * length(direction);
}

TEST(ProbeLine, SegmentsCoverTheChordOnce) {
    BoxModel box(kBox, kCells, linearInX);
    ASSERT_EQ(box.model.selectDisplay(post_display::kProbeLine), 1);
    ProbeLineDisplay& probe = *box.model.probeLine();
    const std::pair<Xyz, Xyz> lines[]{
        {{0.31, 0.42, 0.45}, {1, 0.35, 0.2}},
        {{1.01, 0.77, 0.13}, {-0.1, 0.05, 1}},
        {{0.5, 0.61, 0.5}, {0, 1, 0}},
    };
    for (const auto& [point, direction] : lines) {
        probe.setProbeLine(point, direction);
        EXPECT_NEAR(segmentLength(box.model, probe.segments()), chordLength(point, direction), kTight);
        // Every end lies on the line.
        for (const Segment& s : probe.segments())
            for (const Vertex& end : s.ends) {
                const Xyz off = cross(minus(end.position(box.model.coordinates()), point), unitOrZero(direction));
                EXPECT_NEAR(length(off), 0.0, 1e-9);
            }
    }
    probe.setProbeLine({5, 5, 5}, {1, 0, 0});
    EXPECT_TRUE(probe.segments().empty());

    // Along x the line would cover 2; the cut at 1.2 has to shorten its segments with no new call
    // of setProbeLine.
    probe.setProbeLine({0.31, 0.42, 0.45}, {1, 0, 0});
    box.model.selectDisplay(post_display::kCuts);
    box.model.cuts()->addCut({1.2, 0, 0}, {1, 0, 0}, {0, 0, 1});
    EXPECT_NEAR(segmentLength(box.model, probe.segments()), 1.2, kTight);
}

TEST(ProbeLine, ALineAlongMeshEdgesIsCoveredOnce) {
    BoxModel box(kBox, kCells, linearInX);
    ASSERT_EQ(box.model.selectDisplay(post_display::kProbeLine), 1);
    ProbeLineDisplay& probe = *box.model.probeLine();
    // Along grid lines inside the box, where four or more elements meet, along a cube's diagonal, and along an
    // edge of the box's surface.
    const std::pair<Xyz, Xyz> lines[]{
        {{2.0 / 3, 0.5, 0.2}, {0, 0, 1}},
        {{0.1, 0.5, 2.0 / 3}, {1, 0, 0}},
        {{2.0 / 3, 0.5, 1.0 / 3}, {2.0 / 3, 0.5, 1.0 / 3}},
        {{0, 0, 0.4}, {0, 0, 1}},
    };
    // A stretch along a shared edge belongs to several elements, and listing it for each would
    // make the total a multiple of the chord. The diagonal line starts one cell in, so its
    // parameters run from -1 to 2, three cells.
    for (const auto& [point, direction] : lines) {
        probe.setProbeLine(point, direction);
        EXPECT_NEAR(segmentLength(box.model, probe.segments()), chordLength(point, direction), kTight)
            << "through " << point[0] << " " << point[1] << " " << point[2];
    }
}

TEST(ProbeLine, ReferenceDirectionFollowsTheDirection) {
    const std::pair<Xyz, Xyz> cases[]{
        {{1, 0, 0}, {0, 1, 1}}, {{0, 1, 0}, {1, 0, 1}}, {{0, 0, 1}, {1, 1, 0}},
        {{1, 1, 0}, {0, 1, 0}}, {{1, 0, 1}, {0, 0, 1}}, {{0, 2, 2}, {0, 0, 1}},
    };
    // The reference is off the direction's line but not always at right angles to it: (1, 1, 0)
    // with (0, 1, 0) has a dot product of 1.
    for (const auto& [direction, reference] : cases)
        EXPECT_EQ(ProbeLineDisplay::referenceFor(direction), reference);
}

} // namespace
} // namespace tessara::postgfx::testing
