// The geometry under the advancing front's validity test: the planes of a tetrahedron, segments through it, and the
// straight pieces of a curved candidate.

#include "mesher/volume/tetra/inters_tet_data.h"
#include "mesher/volume/tetra/tet_planes.h"
#include "tests/support/meshes/mesh_fixtures.h"

#include <gmock/gmock.h>

#include <optional>
#include <random>
#include <vector>

namespace tessara::testing {
namespace {

using namespace mesher;

/// The part of the segment from `a` to `b` within the four half-spaces, by clipping the interval of its parameter.
std::pair<double, double> clippedInterval(const std::array<double, 4>& a, const std::array<double, 4>& b) {
    // Start from the whole segment, t from 0 to 1, and let each half-space cut it down. A point is
    // within a half-space where its value is zero or less, and the values run linearly from a[k]
    // to b[k].
    double lower = 0.0, upper = 1.0;
    for (std::size_t k = 0; k < 4; ++k) {
        const double slope = b[k] - a[k];
        // With equal end values there is no crossing to divide for: the segment lies wholly on one
        // side, and a positive value puts it outside. The {1, 0} returned then is an empty
        // interval, lower above upper.
        if (slope == 0.0) {
            if (a[k] > 0.0)
                return {1.0, 0.0};
            continue;
        }
        // The value is zero at t. A rising value leaves the half-space there and caps upper, a
        // falling one enters and lifts lower: from -1 to 3 the slope is 4 and t is 0.25, so only
        // the first quarter stays.
        const double t = -a[k] / slope;
        if (slope > 0.0)
            upper = std::min(upper, t);
        else
            lower = std::max(lower, t);
    }
    return {lower, upper};
}

TEST(TetPlanes, TheirNormalsPointOutOfATetrahedronGrownClockwise) {
    // Seen from the apex, the base runs clockwise.
    const std::array<Point3, 4> q{Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0), Point3(0, 0, 1)};
    const TetPlanes planes = tetFacePlaneOffsets(q, 0.0);
    for (const double value : planes.valuesAt(Point3(0.25, 0.25, 0.25)))
        EXPECT_LT(value, 0.0);
    // Each corner lies on the three planes through it.
    const std::array<std::array<int, 3>, 4> through{{{0, 2, 3}, {0, 1, 3}, {0, 1, 2}, {1, 2, 3}}};
    // Plane 0 holds the base, so the apex is the one corner off it; planes 1, 2 and 3 leave out
    // corners 0, 1 and 2 in turn. A new order of the planes needs a new table.
    for (std::size_t c = 0; c < 4; ++c)
        for (const int plane : through[c])
            EXPECT_NEAR(planes.valuesAt(q[c])[static_cast<std::size_t>(plane)], 0.0, 1e-15);

    // A negative offset moves the planes outwards. The point is 0.05 beyond the face at x = 0, so
    // it is outside the plain tetrahedron and within the one grown by 0.1.
    const TetPlanes grown = tetFacePlaneOffsets(q, -0.1);
    EXPECT_LE(std::ranges::max(grown.valuesAt(Point3(-0.05, 0.2, 0.2))), 0.0);
    EXPECT_GT(std::ranges::max(planes.valuesAt(Point3(-0.05, 0.2, 0.2))), 0.0);
}

TEST(TetPlanes, ASegmentEntersExactlyWhenClippingLeavesSomeOfIt) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(-1.5, 1.5);
    const auto point = [&] { return Point3(coordinate(random), coordinate(random), coordinate(random)); };
    int hits = 0, misses = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        std::array<Point3, 4> q{point(), point(), point(), point()};
        // Nearly flat tetrahedra are dropped, as the directions of their planes would hang on
        // rounding.
        if (std::abs(sixTetVolume(q[0], q[1], q[2], q[3])) < 0.05)
            continue;
        // The planes face outwards for one orientation only, the one with a negative volume here;
        // exchanging two corners reverses the sign and keeps the shape.
        if (sixTetVolume(q[0], q[1], q[2], q[3]) > 0.0)
            std::swap(q[1], q[2]);
        const TetPlanes planes = tetFacePlaneOffsets(q, 0.0);
        const auto a = planes.valuesAt(point()), b = planes.valuesAt(point());
        const auto [lower, upper] = clippedInterval(a, b);
        if (std::abs(upper - lower) < 1e-9)
            continue; // a graze, which either answer may call
        const bool expected = lower < upper;
        EXPECT_EQ(segmentIntersectsTet(a, b), expected) << "trial " << trial;
        (expected ? hits : misses) += 1;
    }
    // Both outcomes must come up often, or agreement with the clipping would show little.
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 1000);
}

double sixVolumeOf(const std::array<Point3, 16>& at, const std::array<int, 10>& record) {
    return sixTetVolume(at[static_cast<std::size_t>(record[0])], at[static_cast<std::size_t>(record[1])],
                        at[static_cast<std::size_t>(record[2])], at[static_cast<std::size_t>(record[3])]);
}

TEST(SplitTables, EachRowCutsAFlatTetrahedronIntoQuartersOrHalvesOfItsOrientation) {
    // A flat record: corners, the midpoints of the six edges, and where each new point of a flat face falls, halfway
    // between the corner and the edge point that it joins.
    std::array<Point3, 16> at{Point3(0.1, 0, 0), Point3(2, 0.3, 0), Point3(0.4, 1.7, 0.2), Point3(0.5, 0.6, 1.9)};
    for (std::size_t e = 0; e < 6; ++e) {
        const auto [a, b] = MBE3::kEdgeNodes[e];
        at[4 + e] = at[static_cast<std::size_t>(a)].midpoint(at[static_cast<std::size_t>(b)]);
    }
    const double whole = sixTetVolume(at[0], at[1], at[2], at[3]);
    // Turns a row into indices of points: an entry of zero or more is taken as it is, and a
    // negative one names a new point, which is made on first use and written into the points
    // passed in.
    const auto resolve = [&](const split_tables::Row& row, std::array<Point3, 16>& points) {
        std::array<int, 10> record{};
        // New points go in from slot 11 on. A row has four entries, so at most four are made and
        // the last lands in slot 14, within the 16.
        int next = 11;
        std::array<int, 12> made;
        made.fill(-1);
        for (std::size_t k = 0; k < 4; ++k) {
            const int v = row[k];
            if (v >= 0) {
                record[k] = v;
                continue;
            }
            // Entry -1 stands for new point 0 and -3 for new point 2; the shift by one leaves 0
            // free to mean a corner.
            const auto m = static_cast<std::size_t>(-v - 1);
            const auto [a, b, face] = split_tables::kNewPoints[m];
            if (made[m] < 0) {
                made[m] = next++;
                points[static_cast<std::size_t>(made[m])] =
                    points[static_cast<std::size_t>(a)].midpoint(points[static_cast<std::size_t>(b)]);
            }
            record[k] = made[m];
        }
        return record;
    };
    for (const auto& rows : split_tables::kByFace)
        for (const auto& row : rows) {
            // The lambda writes into the points, so each row starts from a fresh copy.
            std::array<Point3, 16> points = at;
            // Dividing by the signed volume of the whole checks orientation too: a piece turned
            // inside out would give -0.25.
            EXPECT_NEAR(sixVolumeOf(points, resolve(row, points)) / whole, 0.25, 1e-12);
        }
    for (const auto& rows : split_tables::kByEdge)
        for (const auto& row : rows) {
            std::array<Point3, 16> points = at;
            EXPECT_NEAR(sixVolumeOf(points, resolve(row, points)) / whole, 0.5, 1e-12);
        }
}

TEST(IntersTetData, SplitsACurvedCandidateUntilNoPieceHasAnEdgePoint) {
    const MeshRun run;
    const std::array<MBE0*, 3> base{&run.node({0, 0, 0}), &run.node({0, 4, 0}), &run.node({4, 0, 0})};
    const Point3 apex(1, 1, 3);
    const MBE1* side1 = MBE1::initStraight(MeshRun::kVolume, *base[1], *base[2]);
    const MBE1* side2 = MBE1::initStraight(MeshRun::kVolume, *base[2], *base[0]);
    const auto edgesOf = [&](const MBE1* first) { return std::array<const MBE1*, 3>{first, side1, side2}; };
    const std::array<const MBE0*, 3> nodes{base[0], base[1], base[2]};
    const std::array<Point3, 3> positions{base[0]->getPosition(), base[1]->getPosition(), base[2]->getPosition()};

    {
        IntersTetData straight;
        Box box;
        MBE1* edge = MBE1::initStraight(MeshRun::kVolume, *base[0], *base[1]);
        ASSERT_EQ(straight.setUp(nodes, positions, edgesOf(edge), nullptr, apex, 0.1, box), Status::Ok);
        ASSERT_EQ(straight.splitAll(), Status::Ok);
        EXPECT_TRUE(straight.isStraight());
        EXPECT_EQ(straight.tetCount(), 1);
        EXPECT_TRUE(box.contains(apex));
        ASSERT_EQ(edge->release(), Status::Ok);
    }

    // The edge (0,1) bulges away from the apex, in the plane of the base.
    MBE1* bent = MBE1::initWithMidPoint(MeshRun::kVolume, *base[0], *base[1],
                                        std::make_unique<MBPoint>(Point3(-0.8, 2, 0), MeshRun::kVolume));
    ASSERT_NE(bent, nullptr);
    IntersTetData curved;
    Box box;
    ASSERT_EQ(curved.setUp(nodes, positions, edgesOf(bent), nullptr, apex, 0.1, box), Status::Ok);
    EXPECT_TRUE(box.contains(Point3(-0.8, 2, 0)));
    ASSERT_EQ(curved.splitAll(), Status::Ok);
    EXPECT_FALSE(curved.isStraight());
    EXPECT_GE(curved.tetCount(), 4);
    // The sign is kept, since each piece must share it. The bent edge adds a triangle of base 4
    // and height 0.8, area 1.6, to the base's 8, which is why the pieces have to sum to more than
    // this.
    const double whole = sixTetVolume(positions[0], positions[1], positions[2], apex);
    double sum = 0.0;
    for (int i = 0; i < curved.tetCount(); ++i) {
        // Slots 4 to 9 are for edge points; a piece with all six empty has straight edges and
        // needs no more splitting.
        const SubTetRecord& record = curved.record(i);
        for (std::size_t slot = 4; slot < 10; ++slot)
            EXPECT_EQ(record[slot], IntersTetData::kNoPoint);
        for (std::size_t corner = 0; corner < 4; ++corner)
            EXPECT_NE(curved.point(record[corner]), nullptr);
        const SubTet piece = curved.getSubTet(i);
        const double six = sixTetVolume(piece.positions[0], piece.positions[1], piece.positions[2], piece.positions[3]);
        EXPECT_GT(six * whole, 0.0) << "piece " << i;
        sum += six;
    }
    // The pieces hold the bulge too.
    EXPECT_GT(sum / whole, 1.0);
}

TEST(SubTetHitsEdges, AnEdgeFromACornerEntersWhereItsMiddleLiesWithinThePlanesThroughThatCorner) {
    const MeshRun run;
    MBE0& corner = run.node({0, 0, 0});
    // One corner alone carries a node, so an edge that starts at that node shares it with the
    // piece; the other three corners are bare positions.
    const SubTet piece{.nodes = {&corner, nullptr, nullptr, nullptr},
                       .positions = {Point3(0, 0, 0), Point3(0, 4, 0), Point3(4, 0, 0), Point3(1, 1, 3)}};
    struct Case {
        const char* name;
        std::optional<Point3> from; ///< the piece's corner when none
        Point3 to;
        std::optional<Point3> bulge; ///< the mid-side point of a curved edge
        double height;
        bool hit;
    };
    // The edge to (6, 6, 2) shows why only the planes through the shared corner count: its middle
    // (3, 3, 1) is beyond the far face, yet above the base and between the two sides that meet in
    // the corner, so the edge has run through the piece.
    const Case cases[] = {
        {"from the corner into the piece", {}, {2, 2, 2}, {}, 0.0, true},
        {"from the corner below the base", {}, {2, 2, -2}, {}, 0.0, false},
        {"from the corner out through the far face", {}, {6, 6, 2}, {}, 0.0, true},
        {"through the piece", Point3(1, 1, -1), {1, 1, 2}, {}, 0.0, true},
        {"beside the piece", Point3(-2, 1, 1), {1, -2, 1}, {}, 0.0, false},
        {"bent into the piece", Point3(-2, 1, 1), {1, -2, 1}, Point3(1, 1, 1), 0.0, true},
        {"just under the base", Point3(0.5, 0.5, -0.05), {2, 0.5, -0.05}, {}, 0.0, false},
        {"just under the base of the grown piece", Point3(0.5, 0.5, -0.05), {2, 0.5, -0.05}, {}, -0.1, true},
    };
    // Kept in the order of the cases, since the list check below picks edges by case number.
    std::vector<MBE1*> made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MBE0& from = c.from ? run.node(*c.from) : corner;
        MBE0& to = run.node(c.to);
        MBE1* edge = c.bulge ? MBE1::initWithMidPoint(MeshRun::kVolume, from, to,
                                                      std::make_unique<MBPoint>(*c.bulge, MeshRun::kVolume))
                             : MBE1::initStraight(MeshRun::kVolume, from, to);
        ASSERT_NE(edge, nullptr);
        PointerList<MBE1> edges;
        edges.append(edge);
        EXPECT_EQ(subTetHitsEdges(piece, edges, c.height), c.hit);
        made.push_back(edge);
    }

    // Of a list, the first edge that enters is named by its place in it, and none by -1.
    PointerList<MBE1> edges;
    // Cases 1 and 4 miss at height 0. Case 3 then stands third in the list and case 0 fourth; both
    // enter, and the answer is 2, the place of the earlier.
    edges.append(made[1]);
    edges.append(made[4]);
    EXPECT_EQ(firstEdgeThrough(piece, edges, 0.0), -1);
    edges.append(made[3]);
    edges.append(made[0]);
    EXPECT_EQ(firstEdgeThrough(piece, edges, 0.0), 2);
}

} // namespace
} // namespace tessara::testing
