#include "mesher/entities/jacobian_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace tessara::mesher {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

/// How often a part is cut again before an undecided ratio counts as over the limit; each cut brings the
/// coefficients four times closer to the function.
constexpr int kMaxRatioSubdivisions = 5;
/// Parts kept at once, which bounds the work on a hopeless element.
constexpr std::size_t kMaxParts = 1024;

constexpr std::array<std::array<int, 2>, 6> kTetEdges{{{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}}};

/// The parts of a tetrahedron, by corners 0-3 and then the midpoints of `kTetEdges`. With the corners in this order,
/// repeated subdivision makes no more than three shapes.
constexpr std::array<std::array<int, 4>, 8> kTetParts{
    {{0, 4, 6, 7}, {4, 1, 5, 8}, {6, 5, 2, 9}, {7, 8, 9, 3}, {4, 6, 7, 8}, {4, 6, 5, 8}, {6, 7, 8, 9}, {6, 5, 8, 9}}};

/// The parts of a triangle, by corners 0-2 and then the midpoints of its sides 0-1, 1-2, 2-0; all keep its winding.
constexpr std::array<std::array<int, 3>, 4> kTriParts{{{0, 3, 5}, {3, 1, 4}, {5, 4, 2}, {3, 4, 5}}};

/// The range of a function over a part, from its coefficients: `least` and `most` bound it, and the values at the
/// corners are exact.
struct PartBounds {
    double least = kInfinity;
    double most = -kInfinity;
    double leastAtCorner = kInfinity;
    double mostAtCorner = -kInfinity;
    /// False when a corner shows the function to vanish or to face the wrong way.
    bool cornersValid = true;
    /// False when the coefficients allow it to.
    bool provedValid = true;
};

/// Refines the parts that keep the ratio of the largest to the smallest value undecided against `limit`. `Part` has
/// `bounds()` and `split()`.
template <class Part>
double ratioBound(Part whole, double limit) {
    struct Bounded {
        Part part;
        PartBounds bounds;
    };
    // Most elements are decided by their own coefficients, without a list.
    const PartBounds first = whole.bounds();
    if (!first.cornersValid)
        return kInfinity;
    if (first.provedValid && first.least > 0.0 && first.most <= limit * first.least)
        return first.most / first.least;
    if (first.mostAtCorner > limit * first.leastAtCorner)
        return first.mostAtCorner / first.leastAtCorner;

    std::vector<Bounded> parts;
    parts.push_back({whole, first});
    double sampledLeast = parts.front().bounds.leastAtCorner;
    double sampledMost = parts.front().bounds.mostAtCorner;
    for (int cuts = 0;; ++cuts) {
        bool valid = true;
        double least = kInfinity;
        double most = -kInfinity;
        for (const Bounded& part : parts) {
            if (!part.bounds.cornersValid)
                return kInfinity;
            valid = valid && part.bounds.provedValid;
            least = std::min(least, part.bounds.least);
            most = std::max(most, part.bounds.most);
            sampledLeast = std::min(sampledLeast, part.bounds.leastAtCorner);
            sampledMost = std::max(sampledMost, part.bounds.mostAtCorner);
        }
        if (valid && least > 0.0 && most <= limit * least)
            return most / least;
        if (sampledMost > limit * sampledLeast)
            return sampledMost / sampledLeast;
        if (cuts == kMaxRatioSubdivisions)
            return valid && least > 0.0 ? most / least : kInfinity;

        std::vector<Bounded> next;
        for (const Bounded& part : parts) {
            const bool undecided =
                !part.bounds.provedValid || part.bounds.least * limit < most || part.bounds.most > limit * least;
            if (!undecided) {
                next.push_back(part);
                continue;
            }
            for (const Part& piece : part.part.split())
                next.push_back({piece, piece.bounds()});
        }
        if (next.size() > kMaxParts)
            return valid && least > 0.0 ? most / least : kInfinity;
        parts = std::move(next);
    }
}

struct TetPart {
    JacobianPatch patch;

    PartBounds bounds() const {
        PartBounds bounds;
        for (const double coefficient : determinantCoefficients(patch)) {
            bounds.least = std::min(bounds.least, coefficient);
            bounds.most = std::max(bounds.most, coefficient);
        }
        for (const JacobianMatrix& corner : patch) {
            const double value = determinant(corner);
            bounds.cornersValid = bounds.cornersValid && value > 0.0;
            bounds.leastAtCorner = std::min(bounds.leastAtCorner, value);
            bounds.mostAtCorner = std::max(bounds.mostAtCorner, value);
        }
        bounds.provedValid = bounds.least > 0.0;
        return bounds;
    }

    std::array<TetPart, 8> split() const {
        std::array<TetPart, 8> parts;
        std::ranges::transform(subdividePatch(patch), parts.begin(), [](const JacobianPatch& p) { return TetPart{p}; });
        return parts;
    }
};

/// The tangents toward corners 1 and 2 from corner 0, at the corners of a triangle or of a part of it, and the normal
/// of the corners that the area element must face.
struct TriPart {
    std::array<std::array<Vector3, 2>, 3> tangents;
    Vector3 reference;

    /// The Bezier coefficients of t1 x t2: those of the corners, then of the sides 0-1, 1-2, 2-0.
    std::array<Vector3, 6> normalCoefficients() const {
        std::array<Vector3, 6> normals;
        for (int i = 0; i < 3; ++i)
            normals[i] = tangents[i][0].cross(tangents[i][1]);
        for (int i = 0; i < 3; ++i) {
            const auto& a = tangents[i];
            const auto& b = tangents[(i + 1) % 3];
            normals[3 + i] = (a[0].cross(b[1]) + b[0].cross(a[1])) * 0.5;
        }
        return normals;
    }

    /// The area element lies within the hull of the coefficients: it is at most the longest, and at least the least
    /// of their components along any one direction, here that of their sum.
    PartBounds bounds() const {
        const std::array<Vector3, 6> normals = normalCoefficients();
        Vector3 sum;
        for (const Vector3& normal : normals)
            sum += normal;
        const Vector3 direction = sum.normalized();
        PartBounds bounds;
        for (const Vector3& normal : normals) {
            bounds.least = std::min(bounds.least, normal.dot(direction));
            bounds.most = std::max(bounds.most, normal.length());
            bounds.provedValid = bounds.provedValid && normal.dot(reference) > 0.0;
        }
        for (int i = 0; i < 3; ++i) {
            const double value = normals[i].length();
            bounds.cornersValid = bounds.cornersValid && normals[i].dot(reference) > 0.0 && value > 0.0;
            bounds.leastAtCorner = std::min(bounds.leastAtCorner, value);
            bounds.mostAtCorner = std::max(bounds.mostAtCorner, value);
        }
        return bounds;
    }

    std::array<TriPart, 4> split() const {
        std::array<std::array<Vector3, 2>, 6> at;
        std::ranges::copy(tangents, at.begin());
        for (int i = 0; i < 3; ++i)
            for (int axis = 0; axis < 2; ++axis)
                at[3 + i][axis] = (tangents[i][axis] + tangents[(i + 1) % 3][axis]) * 0.5;
        std::array<TriPart, 4> parts;
        for (std::size_t p = 0; p < kTriParts.size(); ++p)
            parts[p] = {{at[kTriParts[p][0]], at[kTriParts[p][1]], at[kTriParts[p][2]]}, reference};
        return parts;
    }
};

/// With the element as the sum of l_i l_j control[i][j], the derivative by l_i is 2 sum_j l_j control[i][j].
/// Positions are taken from corner 0, so that a small element far from the origin loses no digits.
template <std::size_t Corners, std::size_t Nodes>
std::array<std::array<Vector3, Corners>, Corners> controlNet(const std::array<Point3, Nodes>& nodes,
                                                             std::span<const std::array<int, 2>> edges) {
    std::array<std::array<Vector3, Corners>, Corners> control;
    for (std::size_t i = 0; i < Corners; ++i)
        control[i][i] = nodes[i] - nodes[0];
    for (std::size_t edge = 0; edge < edges.size(); ++edge) {
        const auto [i, j] = edges[edge];
        control[i][j] = control[j][i] =
            (nodes[Corners + edge] - nodes[0]) * 2.0 - (control[i][i] + control[j][j]) * 0.5;
    }
    return control;
}

constexpr std::array<std::array<int, 2>, 3> kTriEdges{{{0, 1}, {1, 2}, {2, 0}}};

} // namespace

JacobianPatch cornerJacobians(const Tet10& nodes) {
    const auto control = controlNet<4>(nodes, kTetEdges);
    JacobianPatch patch;
    for (int i = 0; i < 4; ++i)
        for (int axis = 0; axis < 3; ++axis)
            patch[i][axis] = (control[i][axis + 1] - control[i][0]) * 2.0;
    return patch;
}

std::array<JacobianPatch, 8> subdividePatch(const JacobianPatch& patch) {
    std::array<JacobianMatrix, 10> at;
    std::ranges::copy(patch, at.begin());
    for (std::size_t edge = 0; edge < kTetEdges.size(); ++edge) {
        const auto [i, j] = kTetEdges[edge];
        for (int axis = 0; axis < 3; ++axis)
            at[4 + edge][axis] = (patch[i][axis] + patch[j][axis]) * 0.5;
    }
    std::array<JacobianPatch, 8> parts;
    for (std::size_t p = 0; p < kTetParts.size(); ++p)
        for (int corner = 0; corner < 4; ++corner)
            parts[p][corner] = at[kTetParts[p][corner]];
    return parts;
}

/// The coefficient of l_i l_j l_k is the mean, over the orders of (i, j, k), of the determinant that takes one column
/// from each of those corners.
std::array<double, 20> determinantCoefficients(const JacobianPatch& patch) {
    std::array<std::array<Vector3, 4>, 4> crossed;
    for (int j = 0; j < 4; ++j)
        for (int k = j; k < 4; ++k)
            crossed[j][k] = patch[j][1].cross(patch[k][2]) + patch[k][1].cross(patch[j][2]);
    const auto coefficient = [&](int i, int j, int k) {
        return (patch[i][0].dot(crossed[j][k]) + patch[j][0].dot(crossed[i][k]) + patch[k][0].dot(crossed[i][j])) / 6.0;
    };
    std::array<double, 20> coefficients{};
    std::size_t next = 4;
    for (int i = 0; i < 4; ++i)
        for (int j = i; j < 4; ++j)
            for (int k = j; k < 4; ++k)
                coefficients[i == j && j == k ? static_cast<std::size_t>(i) : next++] = coefficient(i, j, k);
    return coefficients;
}

double tetJacobianRatioBound(const Tet10& nodes, double limit) {
    TetPart whole{cornerJacobians(nodes)};
    const auto negative = [](const JacobianMatrix& corner) { return determinant(corner) < 0.0; };
    if (std::ranges::all_of(whole.patch, negative))
        for (JacobianMatrix& corner : whole.patch)
            corner[0] = -corner[0];
    return ratioBound(whole, limit);
}

double jacobianCoefficientSpread(const Tet10& nodes) {
    const auto [least, most] = std::ranges::minmax(determinantCoefficients(cornerJacobians(nodes)));
    const double scale = std::max(std::abs(least), std::abs(most));
    return scale > 0.0 ? least / scale : -1.0;
}

double triJacobianRatioBound(const Tri6& nodes, double limit) {
    const auto control = controlNet<3>(nodes, kTriEdges);
    TriPart whole;
    for (int i = 0; i < 3; ++i)
        whole.tangents[i] = {(control[1][i] - control[0][i]) * 2.0, (control[2][i] - control[0][i]) * 2.0};
    whole.reference = (nodes[1] - nodes[0]).cross(nodes[2] - nodes[0]);
    return ratioBound(whole, limit);
}

} // namespace tessara::mesher
