/*
 * Exercises the numeric helpers of the mesher: angles and rotations, area coordinates, graded
 * division, dense matrix routines, the linear fit and the finite element shape functions. Expected
 * values are either small enough to work out by hand or come from a second route, such as
 * rebuilding a matrix from its angles or multiplying a matrix by its inverse. Random inputs repeat
 * on every run because each test starts its own RandomSource. The node tables near the end serve
 * both shape function tests, and their order has to match the order in which the shape functions
 * number their nodes.
 */
#include "mesher/foundation/angles.h"
#include "mesher/foundation/dense.h"
#include "mesher/foundation/geometric_division.h"
#include "mesher/foundation/least_squ_fit.h"
#include "mesher/foundation/numeric.h"
#include "mesher/foundation/shape_functions.h"
#include "tests/mesher/foundation/random_source.h"

#include <gmock/gmock.h>

#include <numeric>

namespace tessara::mesher {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::Pointwise;
using testing::RandomSource;

/// Rz(a[0]) Rx(a[1]) Ry(a[2]), row-major, made by turning each base vector three times.
std::array<double, 9> rotationBy(const std::array<double, 3>& degrees) {
    std::array<double, 9> matrix{};
    for (int column = 0; column < 3; ++column) {
        Vector3 v;
        v[column] = 1;
        // The turn about y comes first and the turn about z last, because the rightmost factor of
        // the product acts first on a column vector.
        for (const auto& [axis, angle] :
             {std::pair{1, degrees[2]}, std::pair{0, degrees[1]}, std::pair{2, degrees[0]}}) {
            const double c = std::cos(angle * kPi / 180), s = std::sin(angle * kPi / 180);
            // The two axes that follow in cyclic order give the positive sense of rotation: for
            // axis 1 they are z and x, so z becomes c*z - s*x.
            double &p = v[(axis + 1) % 3], &q = v[(axis + 2) % 3];
            // Both results are computed into a pair before either is stored. As p and q refer into
            // v, assigning p first would feed the new value into q.
            std::tie(p, q) = std::pair{c * p - s * q, s * p + c * q};
        }
        for (int row = 0; row < 3; ++row)
            matrix[3 * row + column] = v[row];
    }
    return matrix;
}

TEST(Angles, RotationIsRebuiltFromItsAngles) {
    RandomSource random;
    for (int turn = 0; turn < 500; ++turn) {
        // At a tilt of 90 or -90 the first and last turn share one axis, so many angle triples
        // describe the same rotation. The test therefore compares rebuilt matrices, not angles,
        // and allows a larger error just short of 90.
        const std::array<std::pair<double, double>, 4> tilts{
            {{random.between(-180, 180), 1e-12}, {90, 1e-12}, {-90, 1e-12}, {90 - random.between(0, 1e-3), 3e-5}}};
        for (const auto& [tilt, tolerance] : tilts) {
            const auto matrix = rotationBy({random.between(-180, 180), tilt, random.between(-180, 180)});
            EXPECT_THAT(rotationBy(rotationToAngles(matrix)), Pointwise(DoubleNear(tolerance), matrix));
        }
    }
}

TEST(Angles, AgreeWithAtan2AndSnapToTheAxes) {
    for (double angle = -3.1; angle < kPi; angle += 0.1)
        EXPECT_NEAR(angleFromSinCos(std::sin(angle), std::cos(angle)), angle, 3e-8);
    // Rounding can push a sine slightly above 1, where a bare arcsine would return NaN.
    EXPECT_EQ(angleFromSinCos(1 + 1e-15, 0), kPi / 2);
    EXPECT_EQ(angleDegrees(0, 0), 0);
    // A plain atan2 would give almost -180 here; the tiny sine has to count as zero and the result
    // be exactly 180.
    EXPECT_EQ(angleDegrees(-1e-12, -1), 180);
    EXPECT_EQ(angleDegrees(-1, 1e-12), -90);
}

TEST(Angles, WrapByTheFewestTurnsAndEndOnAnyInput) {
    // The target range is closed at both ends: 2 pi stays as it is, 4 pi loses one turn and -2 pi
    // gains one to become 0. Infinity comes back unchanged.
    for (const auto& [angle, wrapped] : std::vector<std::pair<double, double>>{{kTwoPi, kTwoPi},
                                                                               {2 * kTwoPi, kTwoPi},
                                                                               {-kTwoPi, 0},
                                                                               {7, 7 - kTwoPi},
                                                                               {-1, kTwoPi - 1},
                                                                               {HUGE_VAL, HUGE_VAL}})
        EXPECT_DOUBLE_EQ(wrapAngleTwoPi(angle), wrapped) << angle;
    for (const auto& [angle, wrapped] : std::vector<std::pair<double, double>>{{-kPi, -kPi},
                                                                               {4, 4 - kTwoPi},
                                                                               {7, 7 - kTwoPi},
                                                                               {-4, kTwoPi - 4},
                                                                               {-7, kTwoPi - 7},
                                                                               {-HUGE_VAL, -HUGE_VAL}})
        EXPECT_DOUBLE_EQ(wrapAnglePi(angle), wrapped) << angle;
    // At this size, subtracting 2 pi does not change a double, so a loop that removes one turn at
    // a time would never end.
    EXPECT_LE(std::abs(wrapAnglePi(1e300)), kPi);
}

TEST(Numeric, AreaCoordinatesAreBarycentricInsideAndOutside) {
    const Point3 a(1, 0, 2), b(3, 1, 0), c(0, 2, 1);
    const Vector3 normal = (b - a).cross(c - a);
    for (const std::array<double, 3> weights : {std::array{0.2, 0.3, 0.5}, std::array{-0.5, 1.2, 0.3}}) {
        // The weights sum to 1, so the weight of a is implied by the other two. The second set has
        // -0.5 for a, which puts p outside, beyond the edge from b to c.
        const Point3 p = a + (b - a) * weights[1] + (c - a) * weights[2];
        EXPECT_THAT(areaCoordinates(a, b, c, p, normal, normal.length() / 2), Pointwise(DoubleNear(1e-14), weights));
        // Moving the point along the normal must not alter the weights. This function is given the
        // squared length of the normal, whereas the one above is given the triangle's area.
        EXPECT_THAT(signedAreaWeights(a, b, c, p + normal, normal, normal.squaredLength()),
                    Pointwise(DoubleNear(1e-14), weights));
    }
}

TEST(Numeric, ExtremesStartFromTheFarEnd) {
    // The NaN is skipped, and the negative answer shows that the search does not start from zero.
    // With no arguments the starting value itself is returned.
    EXPECT_EQ(maxOfDoubles(-3.0, NAN, -1), -1);
    EXPECT_EQ(minOfDoubles(), HUGE_VAL);
    EXPECT_EQ(maxOfInts(), -2000000000);
    EXPECT_EQ(minOfInts(4, -2, 9), -2);
}

TEST(GeometricDivision, StepsGrowOneWayOrTowardsTheMiddle) {
    struct Case {
        int steps;
        double ratio;
        bool midSide;
        std::vector<double> positions;
    };
    // A positive ratio is last step over first: 3 steps with ratio 4 are 1, 2, 4. A negative one
    // is middle over outer: 5 steps with -4 are 1, 2, 4, 2, 1. Ratio 0 gives equal steps, and
    // mid-side positions halve each step.
    for (Case c :
         {Case{3, 4, false, {0, 1, 3, 7}}, Case{4, -2, false, {0, 1, 3, 5, 6}}, Case{5, -4, false, {0, 1, 3, 7, 9, 10}},
          Case{2, -5, false, {0, 1, 2}}, Case{3, 0, false, {0, 1, 2, 3}}, Case{2, 3, true, {0, 0.5, 1, 2.5, 4}}}) {
        vecScaleInPlace(c.positions, 1 / c.positions.back());
        EXPECT_THAT(geometricNodePositions(c.steps, c.ratio, c.midSide), Pointwise(DoubleNear(1e-14), c.positions));
    }
    // Steps 1, 2, 4, 8 add up to 15. The growth follows from (15 - 1) / (15 - 8) = 2, and reaching
    // 8 from 1 then takes four steps.
    const auto division = geometricDivision(15, 1, 8, 1, 2);
    ASSERT_TRUE(division);
    EXPECT_EQ(division->count, 4);
    EXPECT_NEAR(division->ratio, 2, 1e-14);
    // Here the same end steps would need a growth of 99 / 92, about 1.08, and the call is refused.
    EXPECT_FALSE(geometricDivision(100, 1, 8, 1.5, 2));
}

TEST(Dense, ProductsRespectLeadingDimensionsAndAccumulate) {
    // A = [1 2 3; 4 5 6], once with a row of padding.
    const std::array<double, 9> padded{1, 4, 99, 2, 5, 99, 3, 6, 99};
    const std::array<double, 6> packed{1, 4, 2, 5, 3, 6};
    std::array<double, 6> c{1, 1, 1, 1, 1, 1};
    // The 2 by 2 result goes into columns of length 3, so the third entry of each column must keep
    // its 1, and the 99s must not enter any sum.
    matMulTransposedB(padded, packed, c, 3, 2, 3, 2, 2, 3);
    EXPECT_THAT(c, ElementsAre(14, 32, 1, 32, 77, 1));
    // This 3 by 2 result is added to what the first product left: the first entry gains 1*1 + 4*4
    // = 17.
    matMulTransposedA(padded, packed, c, 3, 2, 3, 3, 2, 2, Product::Accumulate);
    EXPECT_THAT(c, ElementsAre(14 + 17, 32 + 22, 1 + 27, 32 + 22, 77 + 29, 1 + 36));

    std::array<double, 3> x{1, 0, -2};
    std::array<double, 2> y{9, 9};
    // The 9s in y must vanish, since the default is to overwrite; the next call adds to x instead.
    matVecColumnMajor(packed, x, y);
    EXPECT_THAT(y, ElementsAre(-5, -8));
    matTransposedVec(packed, y, x, Product::Accumulate);
    EXPECT_THAT(x, ElementsAre(1 - 37, -50, -2 - 63));
}

TEST(Dense, GaussJordanInvertsWithPivoting) {
    RandomSource random;
    for (int n = 2; n <= 7; ++n) {
        // The large entries lie off the diagonal, which is zero.
        const int ld = n + 2;
        // Storage for n rows and 2n columns, each column ld long. The right half receives the
        // inverse, and the original is kept to multiply it with afterwards.
        std::vector<double> matrix(2 * n * ld);
        for (int row = 0; row < n; ++row)
            for (int column = 0; column < n; ++column)
                matrix[row + column * ld] =
                    row == column ? 0 : random.between(-1, 1) + (column == (row + 1) % n ? n : 0);
        std::vector<double> block = matrix;
        ASSERT_TRUE(gaussJordan(block, ld, n, kInvertMatrix));
        for (int row = 0; row < n; ++row)
            for (int column = 0; column < n; ++column)
                EXPECT_NEAR(
                    vecDotStrided(Doubles(matrix).subspan(row), ld, Doubles(block).subspan((n + column) * ld), 1, n),
                    row == column, 1e-12);
    }
}

TEST(Dense, SolversRefuseWhatTheyCannotSolve) {
    using Block = std::vector<double>;
    // Each block holds its matrix column by column, followed by the right-hand side; the two
    // equations of the first contradict each other.
    Block dependent{1, 2, 2, 4, 1, 1}, single{2, 6}, zeroRow{2, 0, 1, 0, 4, 0}, needsExchange{0, 1, 1, 0, 1, 1};
    EXPECT_FALSE(gaussJordan(dependent, 2, 2, 1));
    // A system of one equation is refused even though 2x = 6 has a solution.
    EXPECT_FALSE(gaussJordan(single, 1, 1, 1));
    // A row that is zero on both sides is accepted: the first unknown becomes 4 / 2 = 2 and the
    // free one 0.
    ASSERT_TRUE(gaussJordan(zeroRow, 2, 2, 1));
    EXPECT_THAT(Block(zeroRow.begin() + 4, zeroRow.end()), ElementsAre(2, 0));
    // This solver does not exchange rows, so a zero in the first pivot position ends it although
    // the matrix is invertible.
    EXPECT_FALSE(solveByElimination(needsExchange, 2, 1));
    Block tinyPivot{1, 0, 0, 1e-33, 1, 1};
    EXPECT_FALSE(solveByElimination(tinyPivot, 2, 1));
}

TEST(LeastSquFit, RecoversALinearFunctionOfTheShiftedPoints) {
    RandomSource random;
    const auto function = [](const Point3& p) { return 2 - p.x + 3 * p.y + 0.5 * p.z; };
    std::array<Point3, 9> points;
    std::vector<std::uintptr_t> addresses;
    std::vector<double> values;
    for (int i = 0; i < 9; ++i) {
        points[i] = random.point(-1, 1);
        addresses.push_back(reinterpret_cast<std::uintptr_t>(&points[i]));
        // The fit moves each point by a small amount that depends on its index, so the values are
        // sampled at the moved positions: point 1 shifts by (0.001, -0.001, 0.001), point 2 by
        // (-0.002, 0.002, -0.002). Without the same shift here, the fit would not be exact.
        values.push_back(function(points[i] + Vector3(-1, 1, -1) * (0.001 * (i % 2 ? -i : i))));
    }
    LeastSquFit fit;
    ASSERT_EQ(fit.fitFromAddresses(addresses, values), Status::Ok);
    EXPECT_NEAR(fit.evaluateAt({3, -2, 5}), function({3, -2, 5}), 1e-12);
    // Three samples cannot determine the four coefficients of a linear function.
    EXPECT_EQ(fit.fitFromAddresses(std::span(addresses).first(3), values), Status::Failed);
}

// Corners come first, then mid-side nodes; node 3 lies between nodes 0 and 1.
const std::vector<Local2> kTriangleNodes{{1, 0}, {0, 1}, {0, 0}, {0.5, 0.5}, {0, 0.5}, {0.5, 0}};
const std::vector<Local3> kTetrahedronNodes{{1, 0, 0},     {0, 1, 0},     {0, 0, 1},   {0, 0, 0},   {0.5, 0.5, 0},
                                            {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0, 0}, {0, 0.5, 0}, {0, 0, 0.5}};
const std::vector<Local3> kWedgeNodes{{1, 0, -1},  {0, 1, -1},     {0, 0, -1},   {1, 0, 1},    {0, 1, 1},
                                      {0, 0, 1},   {0.5, 0.5, -1}, {0, 0.5, -1}, {0.5, 0, -1}, {0.5, 0.5, 1},
                                      {0, 0.5, 1}, {0.5, 0, 1},    {1, 0, 0},    {0, 1, 0},    {0, 0, 0}};

/// Each function is 1 at its own node only, and the derivatives are central differences, which are exact for
/// quadratics. `slots` says where the derivative by each coordinate is stored.
template <class Local>
void expectLagrangeBasis(const std::vector<Local>& nodes, auto shape, auto derivative, Local inside,
                         std::vector<int> slots) {
    const auto values = shape(inside);
    EXPECT_NEAR(std::accumulate(values.begin(), values.end(), 0.0), 1, 1e-14);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Exact comparison is possible because the node coordinates 0, 0.5 and 1 have no rounding
        // error.
        for (std::size_t j = 0; j < nodes.size(); ++j)
            EXPECT_EQ(shape(nodes[j])[i], i == j);
        for (std::size_t axis = 0; axis < slots.size(); ++axis) {
            // The two samples lie one unit apart, so their difference needs no division.
            Local before = inside, after = inside;
            before[axis] -= 0.5;
            after[axis] += 0.5;
            EXPECT_NEAR(derivative(inside)[i][slots[axis]], shape(after)[i] - shape(before)[i], 1e-14) << i;
        }
    }
}

TEST(ShapeFunctions, AreLagrangeBasesWithMatchingDerivatives) {
    expectLagrangeBasis(kTriangleNodes, tri6Shape, tri6Deriv, {0.23, 0.41}, {0, 1});
    // The tetrahedron stores the derivative by the third coordinate before that by the second.
    expectLagrangeBasis(kTetrahedronNodes, tet10Shape, tet10Deriv, {0.13, 0.22, 0.37}, {0, 2, 1});
    expectLagrangeBasis(kWedgeNodes, wedge15Shape, wedge15Deriv, {0.23, 0.41, -0.3}, {0, 1, 2});
}

TEST(ShapeFunctions, WedgeInverseFindsAPointUnlessTheWedgeIsFlat) {
    const auto wedge = [](auto map) {
        std::array<Point3, 15> nodes;
        std::ranges::transform(kWedgeNodes, nodes.begin(), [&](const Local3& node) { return map(Point3(node)); });
        return nodes;
    };
    // Terms such as x*x and y*z lie within the wedge's shape functions, so the element reproduces
    // this map exactly and the inverse has to return the target itself.
    const auto curved = [](const Point3& p) {
        return Point3(100 + 2 * p.y + 0.2 * p.x * p.x, p.x + 0.1 * p.y * p.z, 0.3 * p.y + 0.01 * p.z);
    };
    const Local3 target{0.7, 0.1, 0.6};
    Local3 local{};
    ASSERT_TRUE(wedge15Inverse(wedge(curved), curved(Point3(target)), local));
    EXPECT_THAT(local, Pointwise(DoubleNear(1e-10), target));

    for (const double slope : {0.0, 0.37}) {
        // The local z does not enter the result, so both end faces coincide and no unique inverse
        // exists. The slope tilts the collapsed wedge out of the coordinate plane.
        const auto flat = [&](const Point3& p) { return Point3(p.x, p.y, slope * (p.x - p.y)); };
        EXPECT_FALSE(wedge15Inverse(wedge(flat), flat(Point3(target)), local));
    }
}

} // namespace
} // namespace tessara::mesher
