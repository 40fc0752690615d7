/*
 * Checks the measures that judge triangles and tetrahedra, straight or curved, against values
 * known from geometry. Shapes are built as plain corner arrays, given mid-side nodes by the two
 * straight helpers, bent by moving one of those nodes, and then scored. The later cases use real
 * mesh entities instead, to see that a candidate scores like the tetrahedron it would become and
 * that slivers and caps are told apart. Parameters and options are global settings, and each test
 * gets its own MeshRun from the fixture.
 */
#include "mesher/attributes/options.h"
#include "mesher/attributes/parameters.h"
#include "mesher/entities/tet_quality.h"
#include "mesher/foundation/scoped_value.h"
#include "tests/support/meshes/mesh_fixtures.h"

#include <gmock/gmock.h>

#include <numbers>
#include <random>

namespace tessara::testing {
namespace {

using namespace mesher;
using ::testing::DoubleNear;
using ::testing::Pointwise;
using Corners = std::array<Point3, 4>;

// Every other corner of a cube of side 2. All six edges have the squared length 8, and the volume
// is a third of the cube, 8/3.
const Corners kRegular{{{1, 1, 1}, {1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}}};

Tet10 straightTet(const Corners& p) {
    // Nodes 0 to 3 are the corners, and node 4 + i is the middle of edge i. Tests that bend edge i
    // rely on that numbering.
    Tet10 nodes{p[0], p[1], p[2], p[3]};
    for (int i = 0; i < 6; ++i)
        nodes[4 + i] = p[MBE3::kEdgeNodes[i][0]].midpoint(p[MBE3::kEdgeNodes[i][1]]);
    return nodes;
}

Tri6 straightTri(const Point3& a, const Point3& b, const Point3& c) {
    return {a, b, c, a.midpoint(b), b.midpoint(c), c.midpoint(a)};
}

double linear(const Corners& p) {
    // Starts at a value that no test expects, so that a function which reports Ok without writing
    // a score is noticed.
    double quality = -1.0;
    EXPECT_EQ(tetQualityLinear(p[0], p[1], p[2], p[3], quality), Status::Ok);
    return quality;
}

/// With the chords of the edges, whatever their mid-side points.
double quadratic(const Tet10& nodes) {
    // The sum of the squared edge lengths, 6 * 8 = 48 for the regular tetrahedron. It is taken
    // from the corners, so bending an edge changes only the other part of the score.
    double sum = 0.0;
    for (const auto& [a, b] : MBE3::kEdgeNodes)
        sum += nodes[a].squaredDistance(nodes[b]);
    return quadTetQuality(nodes, sum);
}

// Exchanging two corners turns the orientation round and leaves the shape as it is.
Corners mirrored(const Corners& p) {
    return {p[0], p[2], p[1], p[3]};
}

class ShapeMeasures : public ::testing::Test {
protected:
    Vector3 randomVector() { return {coordinate(random), coordinate(random), coordinate(random)}; }
    /// Positively oriented, and far from the origin for its size.
    Corners randomTet() {
        // The offset is about 900 long and the tetrahedra are about 1 in size, so a measure that
        // worked with raw coordinates instead of differences would lose digits here.
        const Point3 far{300, -500, 700};
        const Corners p{far + randomVector(), far + randomVector(), far + randomVector(), far + randomVector()};
        return sixTetVolume(p[0], p[1], p[2], p[3]) > 0.0 ? p : mirrored(p);
    }

    MeshRun run;
    std::mt19937 random{7};
    std::uniform_real_distribution<double> coordinate{-1.0, 1.0};
};

TEST_F(ShapeMeasures, TheRegularTetrahedronScoresTwentyInEveryMeasure) {
    EXPECT_NEAR(linear(kRegular), 20.0, 1e-6);
    EXPECT_NEAR(quadratic(straightTet(kRegular)), 19.9998, 1e-4);
    // The inradius measure expects the opposite winding to tetQualityLinear: here the mirrored
    // corners score 20 and the others exactly 0.
    double quality = -1.0;
    ASSERT_EQ(tetQuality(TetQualityMode::InradiusRatio, TetCandidate(mirrored(kRegular)), quality), Status::Ok);
    EXPECT_NEAR(quality, 20.0, 1e-12);
    ASSERT_EQ(tetQuality(TetQualityMode::InradiusRatio, TetCandidate(kRegular), quality), Status::Ok);
    EXPECT_EQ(quality, 0.0);
    EXPECT_EQ(tetQualityLinear({}, {}, {}, {}, quality), Status::Failed);
}

TEST_F(ShapeMeasures, BothMeasuresAgreeOnStraightTetrahedraAndGiveNothingForMirrorImages) {
    for (int i = 0; i < 500; ++i) {
        const Corners p = randomTet();
        EXPECT_NEAR(quadratic(straightTet(p)) / linear(p), 1.0, 3e-5);
        EXPECT_EQ(linear(mirrored(p)), 0.0);
        EXPECT_EQ(quadratic(straightTet(mirrored(p))), 0.0);
    }
}

TEST_F(ShapeMeasures, MovingAMidSideNodeSweepsAThirdOfItsTwoFaces) {
    for (int i = 0; i < 120; ++i) {
        const Corners p = randomTet();
        const int edge = i % 6;
        const Vector3 move = randomVector() * 0.1;
        // The cycles in kFaceNodes point into the tetrahedron, so subtracting the cross products
        // gives outward area vectors.
        Vector3 outwardArea;
        for (const int face : MBE3::kEdgeFaces[edge]) {
            const auto [a, b, c] = MBE3::kFaceNodes[face];
            outwardArea -= (p[b] - p[a]).cross(p[c] - p[a]) * 0.5;
        }
        Tet10 nodes = straightTet(p);
        nodes[4 + edge] += move;
        const double volume = sixTetVolume(p[0], p[1], p[2], p[3]) / 6.0;
        // The shape function of a mid-side node averages 1/3 over each of its two faces. The
        // change is exactly linear in `move`, because every triple product that contains `move`
        // twice is zero.
        EXPECT_NEAR(quadTetJacobian(nodes).volume, volume + move.dot(outwardArea) / 3.0, 1e-8 * volume + 1e-10);
    }
}

TEST_F(ShapeMeasures, ASwollenTetrahedronFoldsBackAndADistortedOneScoresNothing) {
    Tet10 swollen = straightTet(kRegular);
    swollen[4] += Vector3{0.3, 0, 0};
    // The two faces at the edge have 2 + 2 as the x part of their outward area, so the volume
    // grows by 0.3 * 4 / 3 = 0.4 and `growth` is 1.15. The score falls from 20 to 40 - 23 = 17.
    const double growth = quadTetJacobian(swollen).volume / (8.0 / 3.0);
    ASSERT_GT(growth, 1.1);
    EXPECT_NEAR(quadratic(swollen), 40.0 - 20.0 * growth, 1e-3);

    // The Jacobian is negative at corner 1, between the Gauss points, and the element is judged throughout.
    Tet10 pinched = straightTet({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
    // Lifting this node by m makes the Jacobian 1 - 4m times the weight of corner 1. At that
    // corner it is 1 - 1.2 = -0.2 here, and 0.6 for the lift of 0.1 used below.
    pinched[4].z = 0.3;
    EXPECT_EQ(quadTetJacobian(pinched).ratio, HUGE_VAL);
    EXPECT_EQ(quadratic(pinched), 0.0);
    Tet10 bent = pinched;
    bent[4].z = 0.1;
    EXPECT_GT(quadratic(bent), 0.0);
    // The limit is put just under the ratio of this very element, so the same shape that scored a
    // moment ago is now refused.
    setMesherParameter(Parameter::MaxTetJacobianRatio, 0.99 * quadTetJacobian(bent).ratio);
    EXPECT_EQ(quadratic(bent), 0.0);
    setMesherOption(Option::JacobianAtCorners, true);
    EXPECT_EQ(quadTetJacobian(pinched).ratio, HUGE_VAL);
    // A mirrored element still reports a positive volume, so the sign cannot be used to detect the
    // wrong orientation.
    EXPECT_NEAR(quadTetJacobian(straightTet(mirrored(kRegular))).volume, 8.0 / 3.0, 1e-8);
}

TEST_F(ShapeMeasures, TrianglesScoreOneOrAHalfAndNothingWhenTooCurved) {
    const Point3 a{0, 0, 0}, b{1, 0, 0}, c{0.5, std::sqrt(0.75), 0};
    EXPECT_NEAR(triQuality(a, b, c), 1.0, 1e-9);
    EXPECT_EQ(triQuality(a, b, {3, 0, 0}), 0.0);
    EXPECT_EQ(triQuality(b, b, b), -100.0);
    EXPECT_NEAR(quadTriQuality(straightTri(a, b, c)), 0.5, 1e-9);
    EXPECT_EQ(quadTriQuality(straightTri(b, b, b)), 0.0);

    // The triangle has sides of length 1. A chordal tolerance of 9 is too large to matter, which
    // leaves the other limits to decide. Along the edge the middle starts at 0.5: a shift of 0.2
    // ends at 0.7, short of the quarter point at 0.75, and 0.27 ends past it.
    const struct {
        const char* what;
        Vector3 move;
        double chordalTolerance;
        bool valid;
    } cases[] = {
        {"within the chordal tolerance", {0, 0, 0.09}, 0.1, true}, {"past it", {0, 0, 0.11}, 0.1, false},
        {"bulging by less than 0.4", {0, 0, 0.39}, 9, true},       {"by more", {0, 0, 0.41}, 9, false},
        {"short of the quarter point", {0.2, 0, 0}, 9, true},      {"past it", {0.27, 0, 0}, 9, false},
        {"pushed through the middle", {0, 0.5, 0}, 9, false},
    };
    for (const auto& [what, move, chordalTolerance, valid] : cases) {
        setMesherParameter(Parameter::ChordalTolerance, chordalTolerance);
        for (int edge = 0; edge < 3; ++edge) {
            const std::array p{a, b, c};
            // Turns the corners so that the side from a to b is local edge `edge`. For edge 1 they
            // are c, a, b, and node 4 lies between a and b. The same move therefore bends the same
            // side under each of the three numberings.
            Tri6 nodes = straightTri(p[(3 - edge) % 3], p[(4 - edge) % 3], p[(5 - edge) % 3]);
            nodes[3 + edge] += move;
            EXPECT_EQ(quadTriQuality(nodes) > 0.0, valid) << what << ", edge " << edge;
        }
    }
}

TEST_F(ShapeMeasures, ACurvedEdgeAddsItsParabolicSegmentToTheArea) {
    for (const double sag : {0.0, 0.3, -0.2}) {
        Tri6 nodes = straightTri({0, 0, 0}, {2, 0, 0}, {0, 3, 0});
        // The side on the x axis bows outward by `sag`. A parabolic segment covers 2/3 of chord
        // times sag, so 0.3 adds 2/3 * 2 * 0.3 = 0.4 to the area of 3, and a negative sag takes
        // area away.
        nodes[3].y = -sag;
        EXPECT_NEAR(quadTriArea(nodes), 3.0 + 2.0 / 3.0 * 2.0 * sag, 1e-11);
    }
}

TEST_F(ShapeMeasures, AMidSidePointLosesByOffsetAndByImbalance) {
    const Point3 a{0, 0, 0}, b{4, 0, 0};
    EXPECT_EQ(midPointDeviation(a, {2, 0, 0}, b), 1.0);
    // The values fit the ratio of the shorter half to the longer, less the square of the distance
    // from the middle over the chord: 1 - (2/4)^2 = 0.75 here and 1/3 - (1/4)^2 below. The last
    // case would come out negative and is held at 0.
    EXPECT_EQ(midPointDeviation(a, {2, 2, 0}, b), 0.75);
    EXPECT_NEAR(midPointDeviation(a, {1, 0, 0}, b), 1.0 / 3.0 - 1.0 / 16.0, 1e-15);
    EXPECT_EQ(midPointDeviation(a, a, b), 0.0);
}

TEST_F(ShapeMeasures, ASegmentCrossesATriangleOfEitherWindingAtItsBarycentricCoordinates) {
    const Point3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, below{0.5, 0.1, -1}, above{0.5, 0.1, 1};
    for (const auto& [p, q] : {std::pair{below, above}, std::pair{above, below}}) {
        const auto crossing = segmentTriangleIntersection(a, b, c, p, q).value();
        // The crossing point has the barycentric coordinates 0.4, 0.5 and 0.1. The weights are a
        // multiple of these, so their signs and ratios can be used but not their sum.
        EXPECT_THAT(crossing.weights, Pointwise(DoubleNear(1e-15), {0.8, 1.0, 0.2}));
        EXPECT_NEAR(crossing.farEnd, -1.0, 1e-15);
        EXPECT_THAT(segmentTriangleIntersection(a, c, b, p, q)->weights, Pointwise(DoubleNear(1e-15), {0.8, 0.2, 1.0}));
    }
    // The sign of farEnd tells where the segment ends: negative beyond the plane, 0 on it to
    // within rounding, positive short of it. A zero weight means a crossing on the side opposite
    // that corner, a negative one a crossing outside.
    EXPECT_EQ(segmentTriangleIntersection(a, b, c, below, {0.5, 0.1, 1e-14})->farEnd, 0.0);
    EXPECT_GT(segmentTriangleIntersection(a, b, c, below, {0.5, 0.1, -0.5})->farEnd, 0.0);
    EXPECT_EQ(segmentTriangleIntersection(a, b, c, {0.3, 0.7, -1}, {0.3, 0.7, 2})->weights[0], 0.0);
    EXPECT_LT(segmentTriangleIntersection(a, b, c, {1, 1, -1}, {1, 1, 1})->weights[0], 0.0);
    EXPECT_FALSE(segmentTriangleIntersection(a, b, c, {5, 5, 0}, above));
}

TEST_F(ShapeMeasures, ACandidateScoresAsItsTetrahedronWouldUnlessANewFaceIsInvalid) {
    std::array<MBE0*, 4> n;
    std::ranges::transform(kRegular, n.begin(), [&](const Point3& p) { return &run.node(p); });
    // The middle of this edge is (0, 1, 0), so the shift bends it inward to (0, 0.8, 0). The edge
    // has to exist before the candidate is scored, because the candidate finds it through its end
    // nodes.
    const Point3 bent = kRegular[0].midpoint(kRegular[3]) + Vector3{0, -0.2, 0};
    ASSERT_TRUE(MBE1::initWithMidPoint(run.volume(), *n[3], *n[0], std::make_unique<MBPoint>(bent, run.volume())));
    const auto score = [&] {
        double quality = -1.0;
        EXPECT_EQ(tetQuality(TetQualityMode::Element, TetCandidate(n), quality), Status::Ok);
        return quality;
    };
    EXPECT_EQ(score(), 0.0) << "the two faces at the edge are past the chordal tolerance";
    {
        const ScopedValue linearMode(entityModes.linearEdges, true);
        EXPECT_NEAR(score(), 20.0, 1e-6);
    }
    // Creating the tetrahedron also creates its four faces, so the score of 0 had to be checked
    // before this.
    const MBE3* tet = MBE3::init(run.volume(), n);
    ASSERT_NE(tet, nullptr);
    EXPECT_LT(tet->getMetric(), 19.0);
    EXPECT_NEAR(score(), tet->getMetric(), 1e-5) << "faces that exist are not examined";
}

TEST_F(ShapeMeasures, DihedralAnglesTellSliversAndCapsInEveryNumbering) {
    // The sliver is two edges of length 2 that cross with a gap of 0.02. The cap is a wide
    // triangle with its fourth corner only 0.05 above the middle.
    const Corners sliver{{{-1, 0, 0}, {1, 0, 0}, {0, -1, 0.02}, {0, 1, 0.02}}};
    const Corners cap{{{1, 0, 0}, {-0.5, 0.9, 0}, {-0.5, -0.9, 0}, {0, 0, 0.05}}};
    // Sorted at the start, so that next_permutation goes through all 24 numberings. The half with
    // negative volume is skipped, which leaves 12 to classify for each shape.
    std::array order{0, 1, 2, 3};
    const auto classify = [&](const Corners& p) -> std::optional<FaceAngles> {
        if (sixTetVolume(p[order[0]], p[order[1]], p[order[2]], p[order[3]]) < 0.0)
            return std::nullopt;
        // Its faces point outward, against the tetrahedron's own cycles.
        run.build({{p.begin(), p.end()}, {order}});
        // The same run is used for every numbering, so the tetrahedron just built is the one with
        // the highest id.
        return MBE3::findById(MBE3::getNextId() - 1)->classifyByFaceAngles();
    };
    do {
        if (const auto found = classify(kRegular)) {
            EXPECT_EQ(found->kind, FaceAngleClass::Ordinary);
        }
        if (const auto found = classify(sliver)) {
            ASSERT_EQ(found->kind, FaceAngleClass::Sliver);
            // The edges found are local, and `order` leads back to the points of the shape.
            // Halving puts points 0 and 1 in one group and 2 and 3 in the other, so both ends of
            // an edge agree only on the two long edges that cross.
            for (const int edge : {found->first, found->second})
                EXPECT_EQ(order[MBE3::kEdgeNodes[edge][0]] / 2, order[MBE3::kEdgeNodes[edge][1]] / 2);
        }
        if (const auto found = classify(cap)) {
            ASSERT_EQ(found->kind, FaceAngleClass::Cap);
            // For a cap, `first` is the local number of the flattened corner, which must be point
            // 3, and `second` belongs to the face opposite it.
            EXPECT_EQ(order[found->first], 3);
            EXPECT_EQ(found->second, MBE3::kFaceOppositeNode[found->first]);
        }
    } while (std::ranges::next_permutation(order).found);
}

} // namespace
} // namespace tessara::testing
