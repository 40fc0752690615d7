/*
 * Checks hasPositiveJacobian on ten-node tetrahedra against determinants worked out independently
 * here. Both tests start from kCornerTet and displace its nodes. jacobianAt evaluates the
 * determinant at one point and leastSampledJacobian takes the least over a grid, which the random
 * test compares with the verdict.
 */
#include "mesher/volume/improve/jacobian_sign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tessara::mesher {
namespace {

const Tet10 kCornerTet = [] {
    Tet10 nodes{Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)};
    for (int edge = 0; edge < 6; ++edge) {
        const auto [i, j] = MBE3::kEdgeNodes[edge];
        nodes[4 + edge] = nodes[i].midpoint(nodes[j]);
    }
    return nodes;
}();

/// The determinant at barycentric (l0, l1, l2, l3), from the derivatives of the quadratic shape functions.
double jacobianAt(const Tet10& nodes, const std::array<double, 4>& l) {
    std::array<Vector3, 4> byL;
    for (int i = 0; i < 4; ++i)
        byL[i] += asVector3(nodes[i]) * (4 * l[i] - 1);
    for (int edge = 0; edge < 6; ++edge) {
        const auto [i, j] = MBE3::kEdgeNodes[edge];
        byL[i] += asVector3(nodes[4 + edge]) * (4 * l[j]);
        byL[j] += asVector3(nodes[4 + edge]) * (4 * l[i]);
    }
    // The coordinates sum to 1, so moving along l1 lowers l0 by as much; hence the subtraction of
    // byL[0]. For kCornerTet the result is 1 everywhere.
    return (byL[1] - byL[0]).dot((byL[2] - byL[0]).cross(byL[3] - byL[0]));
}

/// The least determinant on a grid of the element, of spacing 1 / `steps`.
double leastSampledJacobian(const Tet10& nodes, int steps) {
    double least = std::numeric_limits<double>::infinity();
    for (int a = 0; a <= steps; ++a)
        for (int b = 0; a + b <= steps; ++b)
            for (int c = 0; a + b + c <= steps; ++c) {
                const double d = steps - a - b - c;
                least = std::min(
                    least, jacobianAt(nodes, {a / double(steps), b / double(steps), c / double(steps), d / steps}));
            }
    return least;
}

TEST(JacobianSign, SeesAnInversionAtACornerThatTheGaussPointsMiss) {
    Tet10 bent = kCornerTet;
    // Lifting this node by h makes the determinant 1 - 4h * l1. With h = 0.3 it is -0.2 at corner
    // 1 but positive up to l1 = 5/6; with h = 0.05 it stays at 0.8 or more.
    bent[4] = Point3(0.5, 0, 0.3); // the mid-side node of the edge from corner 0 to corner 1
    EXPECT_LT(jacobianAt(bent, {0, 1, 0, 0}), 0.0);
    EXPECT_FALSE(hasPositiveJacobian(bent));

    bent[4] = Point3(0.5, 0, 0.05);
    EXPECT_TRUE(hasPositiveJacobian(bent));
    EXPECT_TRUE(hasPositiveJacobian(kCornerTet));

    Tet10 mirrored = kCornerTet;
    for (Point3& node : mirrored)
        node.x = -node.x;
    EXPECT_FALSE(hasPositiveJacobian(mirrored));

    // All ten nodes lie in z = 0, so the determinant is zero throughout: zero does not count as
    // positive.
    Tet10 flat = kCornerTet;
    flat[3] = Point3(0.3, 0.3, 0);
    flat[7] = flat[0].midpoint(flat[3]);
    flat[8] = flat[1].midpoint(flat[3]);
    flat[9] = flat[2].midpoint(flat[3]);
    EXPECT_FALSE(hasPositiveJacobian(flat));
}

TEST(JacobianSign, AgreesWithADenseSampleOnRandomCurvedElements) {
    std::mt19937 engine;
    const auto between = [&](double low, double high) { return low + (high - low) * std::ldexp(engine(), -32); };
    int valid = 0;
    int invalid = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        Tet10 nodes = kCornerTet;
        const double reach = between(0.05, 0.4);
        for (int i = 0; i < 10; ++i)
            nodes[i] +=
                Vector3(between(-reach, reach), between(-reach, reach), between(-reach, reach)) * (i < 4 ? 0.3 : 1.0);
        // Far from the origin, where rounding would tell if the test forgot it.
        for (Point3& node : nodes)
            node += Vector3(1e3, -2e3, 5e2);
        const double straight = jacobianAt(nodes, {0.25, 0.25, 0.25, 0.25});
        const double least = leastSampledJacobian(nodes, 16);
        // One negative sample proves an inversion, but positive samples prove nothing about the
        // points between them. Validity is therefore expected only with a margin of a tenth of the
        // determinant at the centre, and elements in between are skipped.
        if (least < 0.0) {
            ++invalid;
            EXPECT_FALSE(hasPositiveJacobian(nodes)) << "trial " << trial;
        } else if (least > 0.1 * std::abs(straight)) {
            ++valid;
            EXPECT_TRUE(hasPositiveJacobian(nodes)) << "trial " << trial;
        }
    }
    // Without these counts the test could pass by skipping nearly every element.
    EXPECT_GT(valid, 200);
    EXPECT_GT(invalid, 200);
}

} // namespace
} // namespace tessara::mesher
