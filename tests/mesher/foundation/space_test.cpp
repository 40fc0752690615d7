/*
 * Tests vectors, boxes, the binned search grid and the segment distances, largely by comparing
 * fast answers with slow, simple ones. Grid queries are checked against a scan over all items: a
 * query may return too many candidates but must not miss one. The fixture fills one grid with
 * points and another with boxes before each of its tests. Segment distances are compared with a
 * numerical search along one of the two segments.
 */
#include "mesher/foundation/bins_xyz.h"
#include "mesher/foundation/distance.h"
#include "tests/mesher/foundation/random_source.h"

#include <gmock/gmock.h>

namespace tessara::mesher {
namespace {

using testing::RandomSource;

const Box kUnitCube = Box::fromDoubles({0, 0, 0, 1, 1, 1});

TEST(Vector3, NormalizeLeavesADegenerateVectorAlone) {
    Vector3 vector(3, 0, 4), zero, invalid(NAN, 1, 0);
    EXPECT_TRUE(vector.normalize());
    EXPECT_EQ(vector, Vector3(0.6, 0, 0.8));
    EXPECT_FALSE(zero.normalize());
    EXPECT_EQ(zero, Vector3::zero());
    // A NaN component makes the call fail just as zero length does, and the valid components keep
    // their values.
    EXPECT_FALSE(invalid.normalize());
    EXPECT_EQ(invalid.y, 1);
}

TEST(Vector3, TakesTheComponentsOfAnElementOfPoints) {
    std::array<Point3, 2> points{Point3(1, 2, 3), Point3(4, 5, 6)};
    Vector3 vector;
    vector.assignFrom(Vector3::atIndex(points, 1));
    EXPECT_EQ(vector, Vector3(4, 5, 6));
}

TEST(Box, GrowsFromEmptyAndRoundsPointsAsItRoundsItsBounds) {
    const Point3 point(0.1, 0.2, 0.3);
    Box box;
    // An empty box contains no point and overlaps nothing.
    EXPECT_FALSE(box.contains(point) || box.overlaps(kUnitCube));
    // The null pointer is skipped, and uniting with an empty box changes nothing.
    box.extendByPointPtrs(std::array<const Point3*, 2>{nullptr, &point});
    box.unite(Box());
    EXPECT_EQ(box, Box::fromPoint(point));
    // In float 0.1 becomes about 0.1000000015, so an unrounded double compared with such a bound
    // would fall outside its own box.
    EXPECT_TRUE(box.contains(point));
    EXPECT_FALSE(box.contains({NAN, 0.2, 0.3}));

    // Touching at an edge or corner counts as overlap.
    EXPECT_TRUE(kUnitCube.overlaps(Box::fromPoint({1, 1, 0})));
    // The point is 1 beyond in x, within range in y and 2 below in z: 1 + 4 = 5.
    EXPECT_EQ(kUnitCube.squaredDistance({2, 0.5, -2}), 5);
    box = kUnitCube;
    box.inflateRelative(0.5);
    // Each side moves out by the factor times half the diagonal, here 0.5 * sqrt(3) / 2.
    EXPECT_FLOAT_EQ(box.min(1), -0.25F * std::sqrt(3.0F));
}

TEST(Box, SegmentEntryGivesTheFirstParameterInside) {
    struct Case {
        Box box;
        Point3 p, q;
        double entry;
    };
    // Real entries lie between 0 and 1, so -1 cannot be mistaken for one.
    constexpr double kMiss = -1;
    // The three minimums come first, then the three maximums, which makes this box flat in z.
    const Box flat = Box::fromDoubles({0, 0, 0.1, 1, 1, 0.1});
    // The entry is the latest moment at which any axis comes into range, provided that no axis has
    // left by then. From (1.6, 0.6) to (0.6, 1.6), x enters at 0.6 but y leaves at 0.4, a miss.
    // From (2, 0) to (0, 2) both happen at 0.5, and the touch counts.
    for (const Case& c :
         {Case{kUnitCube, {0.5, 0.5, 0.5}, {3, 0, 0}, 0}, Case{kUnitCube, {-1, 0.5, 0.5}, {2, 0.5, 0.5}, 1.0 / 3},
          Case{kUnitCube, {1.2, 0.6, 0.5}, {0.6, 1.2, 0.5}, 1.0 / 3},
          Case{kUnitCube, {1.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, 0.5}, Case{kUnitCube, {2, 0, 1}, {0, 2, 1}, 0.5},
          Case{kUnitCube, {1.6, 0.6, 0.5}, {0.6, 1.6, 0.5}, kMiss},
          Case{kUnitCube, {3, 0.5, 0.5}, {2, 0.5, 0.5}, kMiss}, Case{flat, {0.5, 0.5, 1.1}, {0.5, 0.5, -0.9}, 0.5},
          Case{flat, {-1, 0.5, 0.1}, {3, 0.5, 0.1}, 0.25}, Case{flat, {0.5, 0.5, -0.9}, {0.5, 0.5, 0.1}, 1},
          Case{Box(), {0, 0, 0}, {1, 1, 1}, kMiss}}) {
        EXPECT_NEAR(c.box.segmentEntry(c.p, c.q).value_or(kMiss), c.entry, 1e-8);
        // Reversing the segment may change the entry, but not whether there is a hit.
        EXPECT_EQ(c.box.segmentEntry(c.q, c.p).has_value(), c.entry != kMiss);
    }
}

struct Thing : SerialNumbered {
    Point3 point;
    Box box;
};

TEST(Bins, GridFollowsTheBoxAndTheCap) {
    BinsXYZ<Thing> bins(1000);
    ASSERT_EQ(bins.init(kUnitCube, 3, 0.1), Status::Ok);
    // The cap steers the bin width and is no strict limit: with a width of 1.05 / cbrt(1010),
    // about 0.105, a span of 1.05 takes 10.03 bins. That makes 11 on each axis and 1331 in total.
    EXPECT_EQ(bins.totalBins(), 11 * 11 * 11);
    double lower = 0, upper = 0;
    ASSERT_EQ(bins.minMaxBox(2, lower, upper), Status::Ok);
    EXPECT_NEAR(upper - lower, 11 * 1.05 / std::cbrt(1010.0), 1e-12);
    EXPECT_NEAR(upper + lower, 1, 1e-12);

    int number = 0;
    // Points outside are assigned to the border bins: x = -7 falls in bin 0 and z = upper in bin
    // 10. Numbers run fastest along x, then y, then z.
    ASSERT_EQ(bins.binNumber({-7, 0.5, upper}, number), Status::Ok);
    EXPECT_EQ(number, 11 * (5 + 11 * 10));
    GenBinsXYZ::BinNumbers near;
    // The point lies in bin 5 of both x and y. As 0.49 is in its lower half, bin 4 joins in x; as
    // 0.51 is in the upper half, bin 6 joins in y. In z only the border layer 0 remains.
    ASSERT_EQ(bins.getBins({0.49, 0.51, -7}, 0, near), Status::Ok);
    EXPECT_THAT(near, ::testing::ElementsAre(4 + 55, 5 + 55, 4 + 66, 5 + 66));

    bins.liftBinCap(100000);
    ASSERT_EQ(bins.init(kUnitCube, 3, 1e-4), Status::Ok);
    EXPECT_GT(bins.totalBins(), 100000);
}

TEST(Bins, BadSetUpsAndBadPointsFail) {
    BinsXYZ<Thing> bins;
    Thing thing;
    PointerList<Thing> found;
    ASSERT_EQ(bins.init(kUnitCube, 3, 0.1), Status::Ok);
    EXPECT_EQ(bins.addToBin({0, NAN, 0}, &thing), Status::Failed);
    EXPECT_EQ(bins.init(kUnitCube, 4, 0.1), Status::Failed);
    EXPECT_EQ(bins.init(Box(), 3, 0.1), Status::Failed);
    EXPECT_EQ(bins.init(Box::fromPoint({}), 3, 0), Status::Failed);
    // The failed set-ups have discarded the earlier grid, so adding and searching fail until init
    // succeeds again.
    EXPECT_EQ(bins.addToBin({}, &thing), Status::Failed);
    EXPECT_EQ(bins.itemsNear({}, 1, found), Status::Failed);
    EXPECT_EQ(bins.itemsInSpan({}, {}, found), Status::Failed);
    EXPECT_EQ(bins.itemsInBoxF(kUnitCube, found), Status::Failed);
}

struct GridKind {
    int dimension;
    bool lifted;
};

/// Points and boxes, a third of them flat, in and around a grid over the unit cube.
class FilledBins : public ::testing::TestWithParam<GridKind> {
protected:
    void SetUp() override {
        for (BinsXYZ<Thing>* bins : {&points, &boxes}) {
            if (GetParam().lifted) {
                bins->liftBinCap(8000);
                bins->setBoxFactor(0);
            }
            ASSERT_EQ(bins->init(kUnitCube, GetParam().dimension, 0.01), Status::Ok);
        }
        // Items go in from last to first, so a result in ascending order cannot come merely from
        // filling the bins in vector order.
        for (Thing& thing : things | std::views::reverse) {
            thing.point = random.point(-0.2, 1.2);
            thing.box = boxAt(thing.point);
            ASSERT_EQ(points.addToBin(thing.point, &thing), Status::Ok);
            ASSERT_EQ(boxes.addToBoxBins(thing.box, &thing), Status::Ok);
        }
    }
    Box boxAt(const Point3& corner) {
        // Components may be negative, so the second corner can lie below the first on some axes.
        Vector3 size = random.vector(0.2);
        if (random.below(3) == 0)
            size[random.below(3)] = 0;
        return Box::fromPoints({corner, corner + size});
    }
    /// The list ascends without repeats, holds all that match, and is a real selection.
    void expectCandidates(auto matches) {
        // Looks for a neighbouring pair that is not strictly ascending, which catches repeats as
        // well as wrong order.
        EXPECT_EQ(std::adjacent_find(found.begin(), found.end(), std::not_fn(BySerial())), found.end());
        EXPECT_LT(found.size(), std::ssize(things));
        for (Thing& thing : things)
            ASSERT_TRUE(!matches(thing) || found.contains(&thing));
    }

    RandomSource random;
    // The grids and result lists hold the addresses of these items, so the vector must not grow
    // once it is in use.
    std::vector<Thing> things{600};
    BinsXYZ<Thing> points, boxes;
    PointerList<Thing> found;
};

TEST_P(FilledBins, QueriesMissNothing) {
    for (int turn = 0; turn < 300; ++turn) {
        // Even turns start exactly at a stored point, odd ones anywhere in or around the grid.
        const Point3 p = turn % 2 ? random.point(-0.2, 1.2) : things[turn].point;
        // Every third span is very short.
        const Point3 q = p + random.vector(turn % 3 ? 0.6 : 0.01);
        const Box box = boxAt(p);
        ASSERT_EQ(points.itemsNear(p, 0.15, found), Status::Ok);
        expectCandidates([&](const Thing& thing) { return thing.point.distance(p) <= 0.15; });
        ASSERT_EQ(points.itemsInBoxF(box, found), Status::Ok);
        expectCandidates([&](const Thing& thing) { return box.contains(thing.point); });
        ASSERT_EQ(boxes.itemsInSpan(p, q, found), Status::Ok);
        expectCandidates([&](const Thing& thing) { return thing.box.segmentEntry(p, q).has_value(); });

        const auto overlaps = [&](const Thing& thing) { return thing.box.overlaps(box); };
        // With a filter the answer has to be exact, which is why the count is compared too.
        ASSERT_EQ(boxes.itemsInBoxF(box, found, [&](const Thing* thing) { return overlaps(*thing); }), Status::Ok);
        expectCandidates(overlaps);
        EXPECT_EQ(found.size(), std::ranges::count_if(things, overlaps));
    }
    // Infinite bounds leave x open on both sides and y open below, while z stays between 0.1 and
    // 0.2.
    ASSERT_EQ(points.itemsInBox({-HUGE_VAL, -HUGE_VAL, 0.1, HUGE_VAL, 0.3, 0.2}, found), Status::Ok);
    expectCandidates([](const Thing& thing) { return thing.point.y < 0.3 && std::abs(thing.point.z - 0.15) < 0.05; });
}

TEST_P(FilledBins, ASegmentIsInEveryBinThatItTouches) {
    // SetUp has already filled this grid, and the counts below need it empty.
    points.clearBins();
    for (Thing& thing : things) {
        const Vector3 span = random.vector(random.below(2) ? 1 : 0.01);
        ASSERT_EQ(points.addToSegmentBins(thing.point, thing.point + span, &thing), Status::Ok);
        // Samples along the segment must each land in a bin that holds the item. A skipped bin,
        // for instance at a corner crossing, would show up as an empty list.
        for (int step = 0; step <= 100; ++step) {
            int number = 0;
            ASSERT_EQ(points.binNumber(thing.point + span * (step / 100.0), number), Status::Ok);
            points.itemsOfBin(number, found);
            ASSERT_EQ(found.size(), 1);
        }
        // Removal has to visit the same bins as the insertion, or a leftover would keep the count
        // above zero.
        ASSERT_EQ(points.subtractFromSegmentBins(thing.point, thing.point + span, &thing), Status::Ok);
        ASSERT_EQ(points.binCount(), 0);
    }
}

TEST_P(FilledBins, ItemsCountOnceAndLeaveAsTheyCame) {
    // SetUp has added these items before, so the second insertion must leave the count at 600.
    for (Thing& thing : things)
        ASSERT_EQ(points.addToBin(thing.point, &thing), Status::Ok);
    ASSERT_EQ(points.addToBinCopy(things[0].point, &things[0]), Status::Ok);
    EXPECT_EQ(points.binCount(), std::ssize(things));
    ASSERT_EQ(points.itemsNearCopy(things[0].point, 0, found), Status::Ok);
    EXPECT_TRUE(found.contains(&things[0]));
    ASSERT_EQ(points.subtractFromBinCopy(things[0].point, &things[0]), Status::Ok);
    EXPECT_EQ(points.binCount(), std::ssize(things) - 1);
    // The second pass removes items that are already gone, which must succeed without effect.
    for (int pass = 0; pass < 2; ++pass)
        for (Thing& thing : things)
            ASSERT_EQ(boxes.subtractFromBoxBins(thing.box, &thing), Status::Ok);
    EXPECT_EQ(boxes.binCount(), 0);
    // Puts a stale entry into the list to show that a query replaces the contents instead of
    // appending.
    found.append(&things[0]);
    ASSERT_EQ(boxes.itemsInBoxF(kUnitCube, found), Status::Ok);
    EXPECT_TRUE(found.empty());
}

// In the one-dimensional grid the bins divide a single axis, yet the same queries must find every
// match.
INSTANTIATE_TEST_SUITE_P(Grids, FilledBins,
                         ::testing::Values(GridKind{3, false}, GridKind{3, true}, GridKind{1, false}));

constexpr double kTolerance = 1e-24;

/// The distance from a moving point to a segment is convex, so a ternary search finds its least value.
double searchedDistance(const Segment& first, const Segment& second) {
    const auto distanceAt = [&](double t) {
        const Point3 point = first.start + first.direction * t;
        return point.distance(closestPointOnSegment(point, second.start, second.end).point);
    };
    double low = 0, high = 1;
    // Each step keeps two thirds of the range, so after 90 steps about 1e-16 of it is left.
    for (int step = 0; step < 90; ++step) {
        const double third = (high - low) / 3;
        distanceAt(low + third) < distanceAt(high - third) ? high -= third : low += third;
    }
    return distanceAt(low);
}

TEST(Distance, SegmentDistanceIsAnUpperBoundThatIsExactInside) {
    RandomSource random;
    int passing = 0;
    for (int turn = 0; turn < 1000; ++turn) {
        const Segment first(random.point(0, 1), random.point(0, 1)), second(random.point(0, 1), random.point(0, 1));
        const double exact = searchedDistance(first, second);
        const double distance = std::sqrt(squaredDistSegmentSegment(first, second, kTolerance));
        const SegmentApproach approach = closestPointsSegmentSegment(first, second, kTolerance);
        EXPECT_GE(distance, exact - 1e-12);
        // The approach may snap a parameter to an end of the segment, so its points reproduce the
        // distance less closely.
        EXPECT_NEAR(approach.first.point.distance(approach.second.point), distance, 1e-5);
        if (segmentParamsInsideDir(first, second, kTolerance).inside) {
            ++passing;
            EXPECT_NEAR(distance, exact, 1e-9);
        }
    }
    // Guards against a run in which the exact comparison above is hardly ever reached.
    EXPECT_GT(passing, 100);
}

TEST(Distance, ParallelSegmentsAreRecognisedInAnyDirection) {
    RandomSource random;
    for (int turn = 0; turn < 1000; ++turn) {
        const Point3 start = random.point(-1, 1);
        const Vector3 along = random.vector(1);
        // Odd turns put both segments on one line; even turns move the second one sideways, at
        // right angles to the common direction.
        const Vector3 aside = turn % 2 ? Vector3() : along.cross(random.vector(1));
        const Segment first(start, start + along);
        const Segment second(start + aside + along * random.between(-2, 3),
                             start + aside + along * random.between(-2, 3));
        const double exact = searchedDistance(first, second);
        const SegmentApproach approach = closestPointsSegmentSegment(first, second, kTolerance);
        EXPECT_TRUE(approach.parallel);
        // If the segments overlap along their direction, the distance equals the sideways offset.
        // If the second spans only 2 to 3 times the direction vector, a gap is added and inside
        // must be false.
        EXPECT_EQ(approach.inside, exact < aside.length() + 1e-11);
        EXPECT_NEAR(std::sqrt(approach.squaredDistance), exact, 1e-9);
        EXPECT_NEAR(std::sqrt(squaredDistSegmentSegment(first, second, kTolerance)), exact, 1e-9);
    }
}

TEST(Distance, EndsSnapAndPointsStandInForShortSegments) {
    const Segment base({0, 0, 0}, {1, 0, 0});
    const auto crossingAt = [](double x) { return Segment({x, -1, 0}, {x, 1, 0}); };
    // A crossing within 5e-7 of an end takes exactly that end's parameter, 0 or 1, and still
    // counts as inside.
    for (const auto& [x, code, parameter] :
         {std::tuple{0.5, EndCode::Inside, 0.5}, std::tuple{5e-7, EndCode::Start, 0.0},
          std::tuple{1 - 5e-7, EndCode::End, 1.0}}) {
        const SegmentApproach approach = closestPointsSegmentSegment(base, crossingAt(x), kTolerance);
        EXPECT_EQ(approach.first.code, code);
        EXPECT_EQ(approach.first.parameter, parameter);
        EXPECT_TRUE(approach.inside);
    }
    EXPECT_TRUE(segmentParamsInsideDir(base, crossingAt(1), kTolerance).inside);
    // Slightly past the end, by 1e-11, the crossing is near but not inside; at 1e-9 before the
    // start it is no longer near either.
    const SegmentPassing justBeyond = segmentParamsInsideDir(base, crossingAt(1 + 1e-11), kTolerance);
    EXPECT_TRUE(justBeyond.near && !justBeyond.inside);
    EXPECT_FALSE(segmentParamsInsideDir(base, crossingAt(-1e-9), kTolerance).near);

    // A segment of zero length acts as a point, whichever argument it is; it lies 2 above the
    // base, so the squared distance is 4.
    const Segment point({0.5, 2, 0}, {0.5, 2, 0});
    EXPECT_EQ(squaredDistSegmentSegment(point, base, kTolerance), 4);
    EXPECT_EQ(squaredDistSegmentSegment(base, point, kTolerance), 4);
    EXPECT_EQ(closestPointsSegmentSegment(base, point, kTolerance).squaredDistance, 4);
    EXPECT_EQ(squaredDistPointSegment({0.5, 0, 0}, point.start, point.end), 4);
    // The point projects exactly onto the start, and an end belongs to the inside.
    EXPECT_TRUE(closestPointOnSegment({0, 3, 0}, base.start, base.end).inside);
}

} // namespace
} // namespace tessara::mesher
