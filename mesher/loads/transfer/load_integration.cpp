#include "mesher/loads/transfer/load_integration.h"

#include "mesher/foundation/shape_functions.h"

#include <numbers>

namespace tessara::mesher {

namespace {

// The rules' points and weights are exact to double precision, so that a uniform load sums to its resultant to the
// last digit; tables rounded to fewer digits would put an error there for nothing.

/// Both have the weight 1.
constexpr std::array kEdgeGaussPoints{-std::numbers::inv_sqrt3, std::numbers::inv_sqrt3};

constexpr std::array<Local2, 3> kTriangleGaussPoints{{{2.0 / 3, 1.0 / 6}, {1.0 / 6, 2.0 / 3}, {1.0 / 6, 1.0 / 6}}};
constexpr double kTriangleGaussWeight = 1.0 / 6;
constexpr Local2 kTriangleCentroid{1.0 / 3, 1.0 / 3};

/// Half the height of a triangle's wedge, over its longest side. A length scales with the triangle, whatever the units
/// of the model. Its square would not: a 5 mm triangle in a model in metres would get a wedge 0.006 mm high on each
/// side, and the points of a piece a little off its curved surface would fall outside it.
constexpr double kWedgeHalfHeight = 0.25;

/// The normal whose length is the area factor. Positions are taken from a corner, so that a small triangle far from
/// the origin loses no digits.
Vector3 areaNormal(const Tri6& triangle, const Local2& local) {
    const std::array<Local2, 6> derivatives = tri6Deriv(local);
    Vector3 alongXi;
    Vector3 alongEta;
    for (std::size_t k = 1; k < triangle.size(); ++k) {
        alongXi += (triangle[k] - triangle[0]) * derivatives[k][0];
        alongEta += (triangle[k] - triangle[0]) * derivatives[k][1];
    }
    return alongXi.cross(alongEta);
}

void share(const Vector3& force, const Local2& local, Tri6Forces& forces) {
    const std::array<double, 6> shape = tri6Shape(local);
    for (std::size_t j = 0; j < forces.size(); ++j)
        forces[j] += force * shape[j];
}

/// `loadFor` gives the load times the area factor for an `areaNormal`.
template <class Load>
Tri6Forces integrateOver(const Tri6& triangle, Load loadFor) {
    Tri6Forces forces{};
    for (const Local2& local : kTriangleGaussPoints) {
        const Vector3 normal = areaNormal(triangle, local);
        if (!(normal.squaredLength() > 0.0))
            break;
        share(loadFor(normal) * kTriangleGaussWeight, local, forces);
    }
    return forces;
}

/// A triangle drawn out to both sides along the normal at its centroid, which gives the points near it coordinates in
/// it.
class Wedge {
public:
    explicit Wedge(const Tri6& triangle)
        : origin_(triangle[0]), normal_(areaNormal(triangle, kTriangleCentroid).normalized()) {
        const double longestSide = std::max(
            {triangle[0].distance(triangle[1]), triangle[1].distance(triangle[2]), triangle[2].distance(triangle[0])});
        const Vector3 offset = normal_ * (kWedgeHalfHeight * longestSide);
        for (std::size_t k = 0; k < 3; ++k) {
            const Point3 corner = asPoint3(triangle[k] - origin_);
            const Point3 mid = asPoint3(triangle[k + 3] - origin_);
            nodes_[k] = corner - offset;
            nodes_[k + 3] = corner + offset;
            nodes_[k + 6] = mid - offset;
            nodes_[k + 9] = mid + offset;
            nodes_[k + 12] = corner;
        }
    }

    const Vector3& normal() const { return normal_; }

    /// `loadAt` gives the force per area for barycentric coordinates in `piece`.
    template <class Load>
    Tri6Forces integrate(const FlatTriangle& piece, Load loadAt) const {
        Tri6Forces forces{};
        const double areaFactor = (piece[0] - piece[2]).cross(piece[1] - piece[2]).length();
        if (!(areaFactor > 0.0))
            return forces;
        for (const auto& [xi, eta] : kTriangleGaussPoints) {
            const Vector3 shares(xi, eta, 1.0 - xi - eta);
            Point3 point;
            for (int k = 0; k < 3; ++k)
                point += (piece[k] - origin_) * shares[k];
            Local3 local{};
            if (!wedge15Inverse(nodes_, point, local))
                break;
            share(loadAt(shares) * (areaFactor * kTriangleGaussWeight), {local[0], local[1]}, forces);
        }
        return forces;
    }

private:
    Point3 origin_;
    Vector3 normal_;
    std::array<Point3, 15> nodes_; ///< relative to the origin
};

} // namespace

Edge3Forces edgeLoad(const Edge3& edge, const Vector3& forcePerLength) {
    Edge3Forces forces{};
    for (const double xi : kEdgeGaussPoints) {
        const Vector3 tangent = (edge[0] - edge[2]) * (xi - 0.5) + (edge[1] - edge[2]) * (xi + 0.5);
        const Vector3 force = forcePerLength * tangent.length();
        forces[0] += force * (xi * (xi - 1.0) / 2);
        forces[1] += force * (xi * (xi + 1.0) / 2);
        forces[2] += force * (1.0 - xi * xi);
    }
    return forces;
}

Tri6Forces facePressureLoad(const Tri6& triangle, double pressure) {
    return integrateOver(triangle, [pressure](const Vector3& normal) { return normal * pressure; });
}

Tri6Forces faceVectorLoad(const Tri6& triangle, const Vector3& forcePerArea) {
    return integrateOver(triangle, [&forcePerArea](const Vector3& normal) { return forcePerArea * normal.length(); });
}

Tri6Forces wedgeMappedLoad(const Tri6& triangle, const FlatTriangle& piece, const Vector3& forcePerArea) {
    return Wedge(triangle).integrate(piece, [&forcePerArea](const Vector3&) { return forcePerArea; });
}

Tri6Forces wedgeMappedPressure(const Tri6& triangle, const FlatTriangle& piece,
                               const std::array<double, 3>& pressures) {
    const Wedge wedge(triangle);
    return wedge.integrate(piece,
                           [&](const Vector3& shares) { return wedge.normal() * shares.dot(Vector3(pressures)); });
}

} // namespace tessara::mesher
