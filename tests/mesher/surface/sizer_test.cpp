/*
 * Tests the box search and the element sizes that are derived from nearby edges and faces. BoxTree
 * is compared with a plain scan on seeded random boxes; Sizer is given sources of known length and
 * asked for sizes at points and for the least size in a box. Settings and sources change in the
 * course of a test, so each expected value depends on the calls before it.
 */
#include "mesher/surface/sizer.h"

#include "mesher/attributes/parameters.h"
#include "tests/support/meshes/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace tessara::mesher {
namespace {

using testing::MeshRun;

/// Along x.
MBE1& edgeAround(const MeshRun& run, const Point3& centre, double length) {
    const Vector3 half(0.5 * length, 0, 0);
    return *MBE1::initStraight(run.volume(), run.node(centre - half), run.node(centre + half));
}

TEST(BoxTree, FindsWhatAScanFindsWhileItGrows) {
    std::mt19937 random(1);
    // Whole coordinates give many ties.
    const auto point = [&] {
        return Point3{static_cast<double>(random() % 20), static_cast<double>(random() % 20),
                      static_cast<double>(random() % 4)};
    };
    BoxTree tree;
    std::vector<Box> boxes;
    for (int i = 0; i < 600; ++i) {
        const Point3 corner = point();
        boxes.push_back(Box::fromPoints({corner, corner + Vector3(i % 3, i % 2, 0)}));
        ASSERT_EQ(tree.add(boxes.back()), i);
        if (i % 7 == 6) {
            // Indices stay fixed after a removal: i = 6 removes box 3, and its emptied copy keeps
            // slot 3 so that the scan still numbers later boxes as the tree does.
            tree.remove(i / 2);
            boxes[i / 2].setEmpty();
        }

        const Point3 query = point();
        Box within = Box::fromPoint(query);
        // Every sixth query has no margin and finds only boxes that touch the point itself.
        within.inflate(i % 6);
        std::vector<BoxTree::Hit> expected;
        for (int j = 0; j <= i; ++j)
            if (boxes[j].overlaps(within))
                expected.push_back({boxes[j].squaredDistance(query), j});
        std::ranges::sort(expected);
        expected.resize(std::min<std::size_t>(expected.size(), 8));
        ASSERT_TRUE(std::ranges::equal(tree.nearest(query, within, 8), expected)) << i;
    }
}

TEST(Sizer, AveragesAFewSourcesAndWidensItsSearchOnce) {
    const MeshRun run;
    Sizer sizer;
    sizer.setSearchSize(2);
    EXPECT_EQ(sizer.sizeAt({}), 2.0);

    const MBE1& small = edgeAround(run, {}, 0.5);
    sizer.addEdge(small);
    sizer.addEdge(edgeAround(run, {0, 0.5, 0}, 1.5));
    EXPECT_DOUBLE_EQ(sizer.sizeAt({}), 4.0 / 3.0);
    sizer.setBlend(false);
    // Without the blend this is the plain mean, (0.5 + 1.5) / 2.
    EXPECT_DOUBLE_EQ(sizer.sizeAt({}), 1.0);
    EXPECT_DOUBLE_EQ(sizer.sizeAt({0, -0.9, 0}), 0.5) << "the first round is enough";
    // The 1.5 edge is 2.8 away and the small one 3.3, so only the former counts; at y = 3.7 it is
    // 3.2 away and the search size comes back.
    EXPECT_DOUBLE_EQ(sizer.sizeAt({0, 3.3, 0}), 1.5) << "found in the second round";
    EXPECT_EQ(sizer.sizeAt({0, 3.7, 0}), 2.0);
    sizer.setTolerance(2);
    EXPECT_EQ(sizer.sizeAt({0, 3.3, 0}), 2.0) << "beyond the reach of a source";

    sizer.removeEdge(small);
    // Removing an edge a second time must change nothing.
    sizer.removeEdge(small);
    EXPECT_DOUBLE_EQ(sizer.sizeAt({}), 1.5);
    const MBE2& face = *MBE2::init(run.volume(), true, {&run.node({}), &run.node({3, 0, 0}), &run.node({0, 4, 0})});
    sizer.addFace(face);
    // The face has sides 3, 4 and 5 and counts with their mean, 4, so the answer is (1.5 + 4) / 2.
    EXPECT_DOUBLE_EQ(sizer.sizeAt({}), 2.75);
    sizer.removeFace(face);
    EXPECT_DOUBLE_EQ(sizer.sizeAt({}), 1.5);
}

TEST(Sizer, FitsTheEightNearestSourcesWithinTheirRange) {
    const MeshRun run;
    Sizer sizer;
    sizer.setSearchSize(100);
    sizer.setBlend(false);
    // This edge and the one at y = -30 are never among the eight nearest of the points asked; one
    // is added before the row and one after it.
    sizer.addEdge(edgeAround(run, {0, 30, 0}, 0.001));
    for (int i = 0; i < 8; ++i)
        sizer.addEdge(edgeAround(run, {0, 1.0 * i, 0}, 0.1 + 0.1 * i));
    sizer.addEdge(edgeAround(run, {0, -30, 0}, 9));

    // The row follows size = 0.1 + 0.1 y, which gives 0.45 here. At y = 10 the line would give
    // 1.1, but the answer stops at the largest source, 0.8.
    EXPECT_NEAR(sizer.sizeAt({0, 3.5, 0}), 0.45, 0.005);
    EXPECT_NEAR(sizer.sizeAt({0, 10, 0}), 0.8, 1e-6);
    sizer.setBlend(true);
    EXPECT_NEAR(sizer.sizeAt({0, 10, 0}), 1.4, 1e-6);
    setMesherParameter(Parameter::ElementSize, 1.5);
    // Half the element size is 0.75, and 0.8 is above it.
    EXPECT_NEAR(sizer.sizeAt({0, 10, 0}), 0.8, 1e-6) << "no blend from half the element size up";
}

TEST(Sizer, NeverAnswersLessWithinABoxThanItsLeastSizeThere) {
    const MeshRun run;
    std::mt19937 random(3);
    const auto coordinate = [&] { return static_cast<double>(random() % 1000) / 100.0; };
    Sizer sizer;
    sizer.setSearchSize(1);
    for (int i = 0; i < 200; ++i)
        sizer.addEdge(edgeAround(run, {coordinate(), coordinate(), 0}, 0.05 + coordinate() / 10));
    const MBE1& tiny = edgeAround(run, {30, 0, 0}, 0.001);
    sizer.addEdge(tiny);

    const Box box = Box::fromPoints({Point3{2, 2, 0}, Point3{4, 5, 0}});
    const double least = sizer.leastSizeIn(box);
    EXPECT_GT(least, 0.001) << "the tiny edge is beyond the search from the box";
    // The bound has to hold in both modes, since the blend changes the answers.
    for (const bool blend : {true, false}) {
        sizer.setBlend(blend);
        for (int i = 0; i < 500; ++i) {
            const Point3 point{2 + 0.02 * coordinate(), 2 + 0.03 * coordinate(), 0};
            ASSERT_GE(sizer.sizeAt(point), least) << point.x << ' ' << point.y;
        }
    }
    const Box nearTiny = Box::fromPoint({29, 0, 0});
    // The expected value is rounded to float first, because that rounding alone is more than
    // EXPECT_DOUBLE_EQ tolerates.
    EXPECT_DOUBLE_EQ(sizer.leastSizeIn(nearTiny), static_cast<float>(0.001));
    sizer.removeEdge(tiny);
    // With no source near, leastSizeIn answers the element size, whereas sizeAt falls back on the
    // search size.
    EXPECT_EQ(sizer.leastSizeIn(nearTiny), getMesherParameter(Parameter::ElementSize)) << "no source near";
}

} // namespace
} // namespace tessara::mesher
