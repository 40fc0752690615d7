// The grid that the front's search uses to find the faces and edges a probe can meet: it must answer exactly what a
// scan of every box would, or the mesh would change with the grid's layout.

#include "mesher/volume/tetra/near_grid.h"
#include "mesher/volume/tetra/pointer_set.h"

#include <gmock/gmock.h>

#include <cmath>
#include <random>

namespace tessara::testing {
namespace {

using namespace mesher;

std::vector<int> scanned(const std::vector<Box>& boxes, const Box& query) {
    std::vector<int> indices;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].overlaps(query))
            indices.push_back(static_cast<int>(i));
    return indices;
}

Box boxAround(std::mt19937& random, double spread, double size) {
    std::uniform_real_distribution<double> place(0.0, spread), extent(0.0, size);
    const Point3 corner{place(random), place(random), place(random)};
    return Box::fromPoints({corner, corner + Vector3{extent(random), extent(random), extent(random)}});
}

TEST(NearGrid, AnswersAsAScanOfEveryBoxDoes) {
    // Few boxes are scanned, many are gridded; flat and point-sized boxes and boxes that touch only at a side must be
    // found as the scan finds them.
    for (const int count : {0, 5, 1023, 1024, 20000}) {
        std::mt19937 random(static_cast<unsigned>(count) + 1U);
        std::vector<Box> boxes;
        boxes.reserve(static_cast<std::size_t>(count) + 2);
        for (int i = 0; i < count; ++i)
            boxes.push_back(boxAround(random, 10.0, i % 7 == 0 ? 0.0 : 1.5));
        if (count > 0) {
            boxes.push_back(Box::fromPoints({Point3{-5.0, 2.0, 2.0}, Point3{15.0, 2.0, 2.0}})); // a long flat one
            boxes.push_back(Box());                                                             // an empty one
        }
        NearGrid grid;
        const Box region = Box::fromPoints({Point3{2.0, 2.0, 2.0}, Point3{8.0, 8.0, 8.0}});
        Box inner = region;
        inner.inflate(1.0);
        grid.build(boxes, region, inner);
        for (int q = 0; q < 300; ++q) {
            // Every other query lies in the inner box, some of them on its sides.
            Box query = q % 50 == 0 ? Box::fromPoints({Point3{-20.0, -20.0, -20.0}, Point3{30.0, 30.0, 30.0}})
                                    : boxAround(random, 14.0, q % 3 == 0 ? 0.0 : 3.0);
            if (q % 2 == 1)
                query =
                    q % 10 == 1
                        ? Box::fromPoints({inner.minCorner(), inner.minCorner() + Vector3{1.0, 1.0, 1.0}})
                        : Box::fromPoints({Point3{1.0, 1.0, 1.0} + asVector3(boxAround(random, 6.0, 2.0).minCorner()),
                                           inner.maxCorner()});
            std::vector<int> found;
            grid.overlapping(query, found);
            std::ranges::sort(found);
            ASSERT_EQ(found, scanned(boxes, query)) << count << " boxes, query " << q;
        }
        if (!boxes.empty()) {
            // A query that meets a box only where their sides touch.
            const Box& first = boxes.front();
            const Box touching = Box::fromPoints({first.maxCorner(), first.maxCorner() + Vector3{1.0, 1.0, 1.0}});
            std::vector<int> found;
            grid.overlapping(touching, found);
            std::ranges::sort(found);
            EXPECT_EQ(found, scanned(boxes, touching));
            EXPECT_THAT(found, ::testing::Contains(0));
        }
    }
}

TEST(NearGrid, FindsEveryBoxThatASegmentEnters) {
    // Small boxes on a wavy sheet, as a front's faces lie, with a few large ones across it; the segments run along box
    // sides, end on corners or a rounding beyond them, have no length, or reach far out of the grid. The same boxes
    // with one empty box more are gridded rather than scanned, and must give the same answer.
    std::mt19937 random(7U);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Box> boxes;
    for (int i = 0; i < 1023; ++i) {
        const double x = 10.0 * unit(random), y = 10.0 * unit(random);
        const Point3 corner{x, y, 5.0 + std::sin(x) + 0.01 * unit(random)};
        const double size = i % 50 == 0 ? 8.0 : i % 9 == 0 ? 0.0 : 0.3 * unit(random);
        boxes.push_back(Box::fromPoints({corner, corner + Vector3{size, 0.5 * size, 0.2 * size}}));
    }
    std::vector<std::pair<Point3, Point3>> segments;
    for (int q = 0; q < 400; ++q) {
        const Box& box = boxes[static_cast<std::size_t>(q) % boxes.size()];
        const Point3 start{12.0 * unit(random) - 1.0, 12.0 * unit(random) - 1.0, 3.0 + 5.0 * unit(random)};
        switch (q % 5) {
        case 0: // along a side of a box, from one of its corners
            segments.emplace_back(box.minCorner(), box.minCorner() + Vector3{3.0 * unit(random), 0.0, 0.0});
            break;
        case 1: // ending on a corner, or past it by less than the rounding of a float
            segments.emplace_back(start,
                                  q % 2 == 0 ? box.maxCorner() : box.maxCorner() + 2e-8 * asVector3(box.maxCorner()));
            break;
        case 2:
            segments.emplace_back(start, start);
            break;
        case 3:
            segments.emplace_back(start, start + Vector3{90.0, -40.0, 25.0} * unit(random));
            break;
        default:
            segments.emplace_back(start,
                                  start + Vector3{unit(random), unit(random), unit(random)} - 0.5 * Vector3{1, 1, 1});
        }
    }
    std::vector<Box> gridded = boxes;
    gridded.emplace_back();
    const Box region = Box::fromPoints({Point3{2.0, 2.0, 3.0}, Point3{8.0, 8.0, 8.0}});
    Box inner = region;
    inner.inflate(0.5);
    NearGrid scan, grid;
    scan.build(boxes, region, inner);
    grid.build(gridded, region, inner);
    for (const auto& [a, b] : segments) {
        std::vector<int> scanned, found;
        scan.alongSegment(a, b, scanned);
        grid.alongSegment(a, b, found);
        std::ranges::sort(scanned);
        std::ranges::sort(found);
        ASSERT_EQ(found, scanned);
        EXPECT_EQ(std::ranges::adjacent_find(found), found.end());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const bool listed = std::ranges::binary_search(found, static_cast<int>(i));
            // A box is listed exactly when it passes the test that a single box can be put to.
            ASSERT_EQ(scan.keepsAlongSegment(static_cast<int>(i), a, b), listed) << "box " << i;
            ASSERT_EQ(grid.keepsAlongSegment(static_cast<int>(i), a, b), listed) << "box " << i;
            if (boxes[i].segmentEntry(a, b) || boxes[i].segmentEntry(b, a)) {
                ASSERT_TRUE(listed) << "box " << i;
            }
            Box near = boxes[i];
            near.inflate(1e-4);
            if (listed) {
                EXPECT_TRUE(near.segmentEntry(a, b)) << "box " << i;
            }
        }
    }
}

TEST(NearGrid, ForgetsTheBoxesOfTheLastPass) {
    // Both the scanned lists and the gridded ones; the second pass's boxes lie in the first pass's inner box.
    for (const std::size_t count : {std::size_t{5}, std::size_t{1100}}) {
        std::vector<Box> first(count, Box::fromPoints({Point3{0.0, 0.0, 0.0}, Point3{1.0, 1.0, 1.0}}));
        std::vector<Box> second(count - 2, Box::fromPoints({Point3{5.0, 5.0, 5.0}, Point3{6.0, 6.0, 6.0}}));
        const Box inner = Box::fromPoints({Point3{0.0, 0.0, 0.0}, Point3{7.0, 7.0, 7.0}});
        NearGrid grid;
        std::vector<int> found;
        grid.build(first, first.front(), inner);
        grid.overlapping(first.front(), found);
        EXPECT_EQ(found.size(), count);
        grid.overlapping(second.front(), found);
        EXPECT_THAT(found, ::testing::IsEmpty());
        grid.build(second, first.front(), inner);
        grid.overlapping(first.front(), found);
        EXPECT_THAT(found, ::testing::IsEmpty());
        grid.overlapping(second.front(), found);
        EXPECT_EQ(found.size(), count - 2);
    }
}

TEST(PointerSet, HoldsWhatWasPutInThroughGrowthAndClearing) {
    // Addresses a few bytes apart collide in their slots; the set grows, and is emptied and filled again.
    std::vector<int> items(5000);
    PointerSet set;
    for (int round = 0; round < 3; ++round) {
        set.clear();
        for (std::size_t i = 0; i < items.size(); i += 2)
            ASSERT_TRUE(set.insert(&items[i]));
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(set.contains(&items[i]), i % 2 == 0) << i;
            EXPECT_EQ(set.insert(&items[i]), i % 2 == 1) << i;
        }
        EXPECT_TRUE(set.contains(&items.back()));
    }
    set.clear();
    EXPECT_FALSE(set.contains(&items.front()));
}

} // namespace
} // namespace tessara::testing
