#include "mesher/foundation/shape_functions.h"

#include "mesher/foundation/dense.h"

namespace tessara::mesher {
namespace {

constexpr int kMostNewtonSteps = 20;
constexpr double kNewtonTolerance = 1e-8;

/// The first node of each group of three in the wedge.
enum WedgeNodes { BottomCorners = 0, TopCorners = 3, BottomEdges = 6, TopEdges = 9, UprightEdges = 12 };

/// The derivatives of the triangle's barycentric coordinates by xi and eta.
constexpr std::array<Local2, 3> kBarycentricSlopes{{{1, 0}, {0, 1}, {-1, -1}}};

constexpr double cornerShape(double barycentric) {
    return barycentric * (2 * barycentric - 1);
}

/// The Newton correction J^-1 (x(local) - point); false when the Jacobian J is singular.
bool newtonStep(const std::array<Point3, 15>& nodes, const Point3& point, const Local3& local, Local3& step) {
    const std::array<double, 15> shape = wedge15Shape(local);
    const std::array<Local3, 15> slopes = wedge15Deriv(local);
    std::array<Vector3, 3> tangents;
    Vector3 residual;
    for (std::size_t node = 0; node < nodes.size(); ++node) {
        // Measured from the point, so that a small wedge far from the origin loses no digits.
        const Vector3 offset = nodes[node] - point;
        residual += offset * shape[node];
        for (int j = 0; j < 3; ++j)
            tangents[j] += offset * slopes[node][j];
    }

    // The solver accepts a row of zeros, and rounding hides most other singularities from it.
    constexpr double kSingular = 1e-14;
    const double longest = std::max({tangents[0].length(), tangents[1].length(), tangents[2].length()});
    if (!(std::abs(tangents[0].cross(tangents[1]).dot(tangents[2])) > kSingular * longest * longest * longest))
        return false;

    std::array<double, 12> system{};
    for (int j = 0; j < 3; ++j)
        vecCopy(tangents[j].copyOut(), Doubles(system).subspan(3 * j));
    const Doubles solution = Doubles(system).last(3);
    vecCopy(residual.copyOut(), solution);
    if (!gaussJordan(system, 3, 3, 1))
        return false;
    vecCopy(solution, step);
    return true;
}

} // namespace

std::array<double, 6> tri6Shape(const Local2& local) {
    const auto [l0, l1] = local;
    const double l2 = 1 - l0 - l1;
    return {cornerShape(l0), cornerShape(l1), cornerShape(l2), 4 * l0 * l1, 4 * l1 * l2, 4 * l2 * l0};
}

std::array<Local2, 6> tri6Deriv(const Local2& local) {
    const auto [xi, eta] = local;
    const double lastCorner = 4 * xi + 4 * eta - 3;
    return {{{4 * xi - 1, 0},
             {0, 4 * eta - 1},
             {lastCorner, lastCorner},
             {4 * eta, 4 * xi},
             {-4 * eta, 4 - 4 * xi - 8 * eta},
             {4 - 8 * xi - 4 * eta, -4 * xi}}};
}

std::array<double, 10> tet10Shape(const Local3& local) {
    const auto [l0, l1, l2] = local;
    const double l3 = 1 - l0 - l1 - l2;
    return {cornerShape(l0), cornerShape(l1), cornerShape(l2), cornerShape(l3), 4 * l0 * l1,
            4 * l1 * l2,     4 * l2 * l0,     4 * l3 * l0,     4 * l3 * l1,     4 * l3 * l2};
}

std::array<Local3, 10> tet10Deriv(const Local3& local) {
    const auto [xi, eta, zeta] = local;
    const double l3 = 1 - xi - eta - zeta;
    return {{{4 * xi - 1, 0, 0},
             {0, 0, 4 * eta - 1},
             {0, 4 * zeta - 1, 0},
             {1 - 4 * l3, 1 - 4 * l3, 1 - 4 * l3},
             {4 * eta, 0, 4 * xi},
             {0, 4 * eta, 4 * zeta},
             {4 * zeta, 4 * xi, 0},
             {4 * (l3 - xi), -4 * xi, -4 * xi},
             {-4 * eta, -4 * eta, 4 * (l3 - eta)},
             {-4 * zeta, 4 * (l3 - zeta), -4 * zeta}}};
}

// The wedge is the triangle blended linearly from bottom to top. A bulge along each upright edge makes that edge's
// middle node, and half of it is taken from the corner at either end.
std::array<double, 15> wedge15Shape(const Local3& local) {
    const auto [xi, eta, zeta] = local;
    const std::array<double, 6> triangle = tri6Shape({xi, eta});
    const std::array<double, 3> barycentric{xi, eta, 1 - xi - eta};
    const double bottom = (1 - zeta) / 2, top = (1 + zeta) / 2;

    std::array<double, 15> shape{};
    for (int i = 0; i < 3; ++i) {
        const double bulge = barycentric[i] * (1 - zeta * zeta);
        shape[BottomCorners + i] = triangle[i] * bottom - bulge / 2;
        shape[TopCorners + i] = triangle[i] * top - bulge / 2;
        shape[BottomEdges + i] = triangle[3 + i] * bottom;
        shape[TopEdges + i] = triangle[3 + i] * top;
        shape[UprightEdges + i] = bulge;
    }
    return shape;
}

std::array<Local3, 15> wedge15Deriv(const Local3& local) {
    const double xi = local[0], eta = local[1], zeta = local[2];
    const std::array<double, 6> triangle = tri6Shape({xi, eta});
    const std::array<Local2, 6> triangleSlopes = tri6Deriv({xi, eta});
    const std::array<double, 3> barycentric{xi, eta, 1 - xi - eta};
    // The gradient of a triangle function times (1 + side * zeta) / 2.
    const auto blended = [&](int node, double side) {
        const double weight = (1 + side * zeta) / 2;
        return Vector3(triangleSlopes[node][0] * weight, triangleSlopes[node][1] * weight, triangle[node] * side / 2);
    };

    std::array<Local3, 15> slopes{};
    for (int i = 0; i < 3; ++i) {
        const double height = 1 - zeta * zeta;
        const Vector3 bulge(kBarycentricSlopes[i][0] * height, kBarycentricSlopes[i][1] * height,
                            -2 * zeta * barycentric[i]);
        slopes[BottomCorners + i] = (blended(i, -1) - bulge / 2).copyOut();
        slopes[TopCorners + i] = (blended(i, 1) - bulge / 2).copyOut();
        slopes[BottomEdges + i] = blended(3 + i, -1).copyOut();
        slopes[TopEdges + i] = blended(3 + i, 1).copyOut();
        slopes[UprightEdges + i] = bulge.copyOut();
    }
    return slopes;
}

bool wedge15Inverse(const std::array<Point3, 15>& nodes, const Point3& point, Local3& local) {
    local = {1.0 / 3, 1.0 / 3, 0};
    for (int iteration = 0; iteration < kMostNewtonSteps; ++iteration) {
        Local3 step{};
        if (!newtonStep(nodes, point, local, step))
            return false;
        vecSubInPlace(local, step);
        if (std::ranges::all_of(step, [](double change) { return std::abs(change) < kNewtonTolerance; }))
            return true;
    }
    return false;
}

} // namespace tessara::mesher
