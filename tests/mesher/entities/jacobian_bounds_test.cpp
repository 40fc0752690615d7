#include "mesher/entities/jacobian_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <span>

namespace tessara::mesher {
namespace {

constexpr std::array<std::array<int, 2>, 6> kTetEdges{{{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}}};
constexpr double kInfinity = std::numeric_limits<double>::infinity();

/// d position / d l_i of a quadratic element with the mid-side points of `edges`, at barycentric `l`.
template <std::size_t Corners, std::size_t Nodes>
std::array<Vector3, Corners> byBarycentric(const std::array<Point3, Nodes>& nodes,
                                           std::span<const std::array<int, 2>> edges,
                                           const std::array<double, Corners>& l) {
    std::array<Vector3, Corners> byL;
    for (std::size_t i = 0; i < Corners; ++i)
        byL[i] += asVector3(nodes[i]) * (4 * l[i] - 1);
    for (std::size_t edge = 0; edge < edges.size(); ++edge) {
        const auto [i, j] = edges[edge];
        byL[i] += asVector3(nodes[Corners + edge]) * (4 * l[j]);
        byL[j] += asVector3(nodes[Corners + edge]) * (4 * l[i]);
    }
    return byL;
}

/// Largest over smallest on a lattice of spacing 1 / `steps`; infinite when a value is not positive.
template <class Value>
double sampledRatio(int corners, int steps, Value value) {
    double least = kInfinity;
    double most = 0.0;
    for (int a = 0; a <= steps; ++a)
        for (int b = 0; a + b <= steps; ++b)
            for (int c = 0; a + b + c <= steps && (corners == 4 || c == 0); ++c) {
                const double v = value(a / double(steps), b / double(steps), c / double(steps));
                least = std::min(least, v);
                most = std::max(most, v);
            }
    return least > 0.0 ? most / least : kInfinity;
}

double sampledTetRatio(const Tet10& nodes) {
    return sampledRatio(4, 20, [&](double a, double b, double c) {
        const auto d = byBarycentric<4>(nodes, kTetEdges, {a, b, c, 1.0 - a - b - c});
        return (d[1] - d[0]).dot((d[2] - d[0]).cross(d[3] - d[0]));
    });
}

double sampledTriRatio(const Tri6& nodes) {
    constexpr std::array<std::array<int, 2>, 3> kTriEdges{{{0, 1}, {1, 2}, {2, 0}}};
    const Vector3 reference = (nodes[1] - nodes[0]).cross(nodes[2] - nodes[0]);
    return sampledRatio(3, 30, [&](double a, double b, double) {
        const auto d = byBarycentric<3>(nodes, kTriEdges, {a, b, 1.0 - a - b});
        const Vector3 normal = (d[1] - d[0]).cross(d[2] - d[0]);
        return normal.dot(reference) > 0.0 ? normal.length() : -normal.length();
    });
}

template <std::size_t Nodes>
std::array<Point3, Nodes> curved(std::array<Point3, Nodes> nodes, std::size_t corners, std::mt19937& engine) {
    const auto between = [&](double low, double high) { return low + (high - low) * std::ldexp(engine(), -32); };
    const double reach = between(0.02, 0.35);
    for (std::size_t i = 0; i < Nodes; ++i) {
        if (i >= corners) {
            const auto [a, b] = corners == 4 ? kTetEdges[i - 4] : std::array<int, 2>{int(i - 3), int((i - 2) % 3)};
            nodes[i] = nodes[a].midpoint(nodes[b]);
        }
        nodes[i] +=
            Vector3(between(-reach, reach), between(-reach, reach), between(-reach, reach)) * (i < corners ? 0.3 : 1.0);
    }
    // Far from the origin, where rounding would tell if a bound forgot it.
    for (Point3& node : nodes)
        node += Vector3(1e3, -2e3, 5e2);
    return nodes;
}

/// Over random curved elements from `straight`, at two limits: a bound within the limit is never below what a dense
/// sample finds, a sample beyond it is never passed, and an element well within it is passed. Both sides are met
/// often enough to count.
template <std::size_t Nodes, class Bound, class Sample>
void checkAgainstSample(const std::array<Point3, Nodes>& straight, std::size_t corners, Bound bound, Sample sample) {
    std::mt19937 engine;
    for (const double limit : {10.0, 40.0}) {
        int within = 0;
        int beyond = 0;
        for (int trial = 0; trial < 1500; ++trial) {
            const auto nodes = curved(straight, corners, engine);
            const double bounded = bound(nodes, limit);
            const double sampled = sample(nodes);
            if (bounded <= limit) {
                EXPECT_LE(sampled, bounded * (1 + 1e-9)) << "trial " << trial;
            }
            if (sampled > limit) {
                EXPECT_GT(bounded, limit) << "trial " << trial;
            }
            if (sampled < 0.5 * limit) {
                EXPECT_LE(bounded, limit) << "trial " << trial << ", sampled " << sampled;
            }
            within += sampled < limit;
            beyond += sampled > limit;
        }
        EXPECT_GT(within, 300);
        EXPECT_GT(beyond, 100);
    }
}

TEST(JacobianBounds, TetrahedronRatioHoldsThroughoutTheElement) {
    const Tet10 corner{Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)};
    checkAgainstSample(corner, 4, tetJacobianRatioBound, sampledTetRatio);
}

TEST(JacobianBounds, TriangleAreaElementHoldsThroughoutAndFacesTheCorners) {
    const Tri6 corner{Point3(0, 0, 0), Point3(1, 0, 0), Point3(0.5, 0.8, 0)};
    checkAgainstSample(corner, 3, triJacobianRatioBound, sampledTriRatio);
    // A straight triangle is uniform, and one whose mid-side point turns it over is not measured.
    Tri6 flat{Point3(0, 0, 0), Point3(2, 0, 0), Point3(0, 2, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)};
    EXPECT_NEAR(triJacobianRatioBound(flat, 40.0), 1.0, 1e-12);
    flat[4] = Point3(-0.2, -0.2, 0);
    EXPECT_EQ(triJacobianRatioBound(flat, 40.0), kInfinity);
}

} // namespace
} // namespace tessara::mesher
