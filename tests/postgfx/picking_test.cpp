// Picking on a box seen along -z through an orthographic renderer.

#include "box_model.h"
#include "postgfx/cut_display.h"
#include "postgfx/exterior_faces.h"

namespace tessara::postgfx::testing {
namespace {

// The three weights differ, so two swapped coordinates or a wrong depth change the value. Being
// linear, the field can be compared directly with a value interpolated inside a face: at (0.83,
// 0.61, 1) it is 0.83 + 1.22 + 3 = 5.05.
double field(const Xyz& p) {
    return p[0] + 2 * p[1] + 3 * p[2];
}

/// A box whose exterior faces are in the pick grid.
struct PickedBox : BoxModel {
    RecordingRenderer renderer;

    // The display is selected first because the grid refuses to prepare for a display that does
    // not exist.
    PickedBox() : BoxModel(kBox, kCells, field) {
        model.selectDisplay(post_display::kExteriorFaces);
        prepare();
    }
    // Preparing sets up the grid, and the draw in picking mode then puts the faces in it. Both
    // steps are needed again after a cut, or the new cap could not be picked.
    void prepare() {
        model.pickGrid().prepare(post_pick_display::kExteriorFaces, &renderer, 20);
        model.draw(&renderer, post_display::kExteriorFaces, post_draw_mode::kPicking, nullptr);
    }
    /// Picks at a point of the model's x and y, with a rectangle of one screen unit.
    std::int32_t pickAt(double x, double y) {
        // The tests count on 100 screen units to one model unit, so x = 0.83 is picked at 83.
        return model.pickGrid().pick(x * renderer.screenScale, y * renderer.screenScale, 1, 1);
    }
    double value() const {
        // The field runs from 0 to 8 on this box, so -1 can never pass for a picked value if
        // nothing is written.
        double v = -1;
        EXPECT_EQ(model.pickGrid().pickedValue(&v), 1);
        return v;
    }
};

TEST(Picking, GivesTheFieldOnTheNearestFace) {
    PickedBox box;
    // Each point lies several screen units from the nearest node, so a face is picked and the
    // value belongs to the point itself.
    const std::pair<double, double> points[]{{0.83, 0.61}, {0.11, 1.37}, {1.93, 0.07}, {1.234, 0.4567}};
    for (const auto& [x, y] : points) {
        ASSERT_EQ(box.pickAt(x, y), post_pick::kNewPick);
        EXPECT_NEAR(box.value(), field({x, y, kBox[2]}), 1e-9) << "the front face, at z = " << kBox[2];
        // The answer is relative to the pick before: the same place again must not be reported as
        // new.
        EXPECT_EQ(box.pickAt(x, y), post_pick::kSameAsBefore);
    }
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    // The loop ended on another point, so this one is picked again before its rectangle is read.
    box.pickAt(0.83, 0.61);
    box.model.pickGrid().pickRectangle(x, y, width, height);
    // The picked face lies within one cell of the mesh (2/3 by 1/2), with a margin of two units.
    EXPECT_LE(x, 83 - 2);
    EXPECT_GE(x + width, 83 + 2);
    // The cell is 66.7 units wide, cut to 66, and the margin counts on both sides, which allows
    // 70.
    EXPECT_LE(width, static_cast<std::int32_t>(200.0 / 3) + 4);
    EXPECT_LE(height, 50 + 4);
}

TEST(Picking, ACornerInsideTheRectangleIsPickedAsItself) {
    PickedBox box;
    // A corner node of the front face, and a mid-side node.
    const Xyz corners[]{{2.0 / 3, 0.5, 1.0}, {1.0, 0.75, 1.0}};
    for (const Xyz& node : corners) {
        // The offset of 0.001 is a tenth of a screen unit, so the node falls inside the picking
        // rectangle.
        ASSERT_EQ(box.pickAt(node[0] + 0.001, node[1] - 0.001), post_pick::kNewPick);
        // The field at the offset point is 0.001 lower (0.001 - 2 * 0.001), far beyond this
        // tolerance, so only the node's own value passes.
        EXPECT_NEAR(box.value(), field(node), 1e-12);
        EXPECT_EQ(box.pickAt(node[0] - 0.001, node[1] + 0.001), post_pick::kSameAsBefore)
            << "the same node, picked through whichever face";
    }
}

TEST(Picking, ThePickedFaceIsDrawnWholeAndAPickedCornerNotAtAll) {
    PickedBox box;
    RecordingRenderer shown;
    box.model.pickGrid().drawPicked(shown);
    EXPECT_EQ(shown.calls(), 0) << "nothing is picked yet";
    EXPECT_EQ(box.model.pickGrid().pickedIndex(), -1);

    ASSERT_EQ(box.pickAt(0.83, 0.61), post_pick::kNewPick);
    box.model.pickGrid().drawPicked(shown);
    ASSERT_EQ(shown.polygons.size(), 1u);
    const auto& face = shown.polygons.front();
    ASSERT_EQ(face.positions.size(), 6u) << "the face with its mid-side nodes";
    EXPECT_EQ(face.vectors.size(), 6u);
    // Exact equality holds because the corners are mesh nodes, not interpolated points.
    EXPECT_TRUE(std::ranges::all_of(face.positions, [](const Xyz& p) { return p[2] == kBox[2]; }));
    // Half of a cell of the front face, and the picked point inside it.
    EXPECT_NEAR(polygonArea(face.positions), (2.0 / 3) * 0.5 / 2, kTight);
    const double x = 0.83;
    const double y = 0.61;
    EXPECT_TRUE(std::ranges::any_of(face.positions, [&](const Xyz& p) { return p[0] <= x; }));
    EXPECT_TRUE(std::ranges::any_of(face.positions, [&](const Xyz& p) { return p[0] >= x; }));
    EXPECT_TRUE(std::ranges::any_of(face.positions, [&](const Xyz& p) { return p[1] <= y; }));
    EXPECT_TRUE(std::ranges::any_of(face.positions, [&](const Xyz& p) { return p[1] >= y; }));
    // The element it was made from holds the face.
    const std::int32_t element = box.model.pickGrid().pickedIndex();
    ASSERT_GE(element, 0);
    const auto nodes = box.model.elementNodes(element);
    for (const Xyz& p : face.positions)
        EXPECT_TRUE(std::ranges::any_of(
            nodes, [&](std::int32_t n) { return box.mesh.nodes[static_cast<std::size_t>(n)] == p; }));

    // The recorder accumulates, so the face drawn above would otherwise still be counted.
    shown.clear();
    ASSERT_EQ(box.pickAt(2.0 / 3 + 0.001, 0.5 - 0.001), post_pick::kNewPick);
    box.model.pickGrid().drawPicked(shown);
    EXPECT_EQ(shown.calls(), 0) << "a corner";
    // For a picked corner the index is a node number, whereas for the face above it was an element
    // number.
    const std::int32_t node = box.model.pickGrid().pickedIndex();
    ASSERT_GE(node, 0);
    EXPECT_EQ(box.mesh.nodes[static_cast<std::size_t>(node)], (Xyz{2.0 / 3, 0.5, 1.0}));

    // A face is picked again because a corner draws nothing anyway; the empty result below must
    // come from the released coordinates.
    box.pickAt(0.83, 0.61);
    box.model.releaseCoordinates();
    box.model.pickGrid().drawPicked(shown);
    EXPECT_EQ(shown.calls(), 0) << "without coordinates";
}

TEST(Picking, NothingIsPickedOffTheModelOrBeforeAnythingIsGridded) {
    // A plain BoxModel is used because PickedBox would already have prepared and filled the grid.
    BoxModel box(kBox, kCells, field);
    RecordingRenderer renderer;
    box.model.selectDisplay(post_display::kExteriorFaces);
    EXPECT_EQ(box.model.pickGrid().pick(50, 50, 1, 1), post_pick::kNothing);
    double v = 0;
    EXPECT_EQ(box.model.pickGrid().pickedValue(&v), 0);

    // Cell counts of 51 and 0 fall outside the accepted range, while kMaxCells itself is still
    // accepted.
    box.model.pickGrid().prepare(post_pick_display::kExteriorFaces, &renderer, 51);
    EXPECT_FALSE(box.model.pickGrid().isPrepared());
    box.model.pickGrid().prepare(post_pick_display::kExteriorFaces, &renderer, 0);
    EXPECT_FALSE(box.model.pickGrid().isPrepared());
    box.model.pickGrid().prepare(post_pick_display::kSection, &renderer, 10);
    EXPECT_FALSE(box.model.pickGrid().isPrepared()) << "there is no section display";
    box.model.pickGrid().prepare(post_pick_display::kExteriorFaces, &renderer, PickGrid::kMaxCells);
    EXPECT_TRUE(box.model.pickGrid().isPrepared());
    box.model.draw(&renderer, post_display::kExteriorFaces, post_draw_mode::kPicking, nullptr);
    // The box ends at 200 units in x, so 500 misses it. The next pick fails for its negative width
    // alone, as the last one shows by hitting at the same point.
    EXPECT_EQ(box.model.pickGrid().pick(500, 50, 1, 1), post_pick::kNothing);
    EXPECT_EQ(box.model.pickGrid().pick(50, 50, -1, 1), post_pick::kNothing);
    EXPECT_EQ(box.model.pickGrid().pick(50, 50, 1, 1), post_pick::kNewPick);
}

TEST(Picking, FacesThatCutsRemoveLeaveThePicksAndTheSelection) {
    PickedBox box;
    ASSERT_EQ(box.pickAt(0.83, 0.61), post_pick::kNewPick);
    box.model.pickGrid().selectPicked();
    // Selecting the same face twice must count once.
    box.model.pickGrid().selectPicked();
    EXPECT_EQ(box.model.pickGrid().selectionSize(), 1u);

    box.model.selectDisplay(post_display::kCuts);
    // The cut takes away the half in front of z = 0.5. Its effect on grid and selection is checked
    // before any redraw.
    box.model.cuts()->addCut({0, 0, 0.5}, {0, 0, 1}, {1, 0, 0});
    EXPECT_EQ(box.model.pickGrid().selectionSize(), 0u);
    double v = 0;
    EXPECT_EQ(box.model.pickGrid().pickedValue(&v), 0) << "the picked face is gone";
    // What is left in the grid is the back face, whose value is now the nearest.
    ASSERT_EQ(box.pickAt(0.83, 0.61), post_pick::kNewPick);
    // With the front gone the value drops from 5.05 to 0.83 + 1.22 = 2.05.
    EXPECT_NEAR(box.value(), field({0.83, 0.61, 0.0}), 1e-9);

    // The cap is new geometry and enters the grid only through this second filling; its value is
    // 2.05 + 3 * 0.5 = 3.55.
    box.prepare();
    ASSERT_EQ(box.pickAt(0.83, 0.61), post_pick::kNewPick);
    EXPECT_NEAR(box.value(), field({0.83, 0.61, 0.5}), 1e-9) << "the cap";
    box.model.pickGrid().selectPicked();
    box.model.pickGrid().deselectPicked();
    EXPECT_EQ(box.model.pickGrid().selectionSize(), 0u);
}

TEST(Picking, ReleasedArraysAreNotRead) {
    PickedBox box;
    box.model.selectDisplay(post_display::kCuts);
    box.model.cuts()->addCut({0, 0, 0.5}, {0, 0, 1}, {1, 0, 0});
    box.prepare();
    box.pickAt(0.83, 0.61);
    // The pick itself still stands, but its value can no longer be worked out and must be refused.
    box.model.releaseValues();
    double v = 0;
    EXPECT_EQ(box.model.pickGrid().pickedValue(&v), 0);

    box.model.releaseCoordinates();
    EXPECT_EQ(box.model.cuts()->removeLastCut(), 0) << "the cut cannot be made again without coordinates";
    EXPECT_EQ(box.model.cuts()->cutCount(), 1);
    RecordingRenderer renderer;
    box.model.draw(&renderer, post_display::kExteriorFaces, post_draw_mode::kPolygons, nullptr);
    EXPECT_EQ(renderer.calls(), 0);
    // After the reset the check depends on this prepare alone, which has no coordinates to work
    // from.
    box.model.pickGrid().reset();
    box.model.pickGrid().prepare(post_pick_display::kExteriorFaces, &renderer, 10);
    EXPECT_FALSE(box.model.pickGrid().isPrepared());
}

} // namespace
} // namespace tessara::postgfx::testing
