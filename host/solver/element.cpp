#include "host/solver/element.h"

#include <Eigen/Geometry>
#include <Eigen/LU>
#include <numeric>

namespace tessara::host {
namespace {

constexpr int kEdgeEnds[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};

struct IntegrationPoint {
    double weight;
    Eigen::Matrix<double, 10, 1> shape;
    /// By the barycentric coordinates of the corners 1, 2 and 3.
    ElementVectors derivatives;
};

IntegrationPoint pointAt(const Eigen::Vector4d& barycentric, double weight) {
    Eigen::Matrix<double, 3, 4> slope;
    slope << -Vec3::Ones(), Mat3::Identity();
    IntegrationPoint point{weight, {}, {}};
    for (int a = 0; a < 4; ++a) {
        point.shape[a] = barycentric[a] * (2.0 * barycentric[a] - 1.0);
        point.derivatives.col(a) = (4.0 * barycentric[a] - 1.0) * slope.col(a);
    }
    for (int edge = 0; edge < 6; ++edge) {
        const auto [a, b] = kEdgeEnds[edge];
        point.shape[4 + edge] = 4.0 * barycentric[a] * barycentric[b];
        point.derivatives.col(4 + edge) = 4.0 * (barycentric[a] * slope.col(b) + barycentric[b] * slope.col(a));
    }
    return point;
}

/// The symmetric 14-point rule: two points towards each corner and one towards each edge. The weights sum to 1/6.
std::vector<IntegrationPoint> makeRule() {
    constexpr double kCornerOrbits[2][2] = {{0.31088591926330060980, 0.018781320953002641800},
                                            {0.092735250310891226402, 0.012248840519393658257}};
    constexpr double kEdgeOrbit[2] = {0.045503704125649649492, 0.0070910034628469110730};
    std::vector<IntegrationPoint> rule;
    for (const auto [share, weight] : kCornerOrbits) {
        for (int corner = 0; corner < 4; ++corner) {
            Eigen::Vector4d barycentric = Eigen::Vector4d::Constant(share);
            barycentric[corner] = 1.0 - 3.0 * share;
            rule.push_back(pointAt(barycentric, weight));
        }
    }
    for (const auto [a, b] : kEdgeEnds) {
        Eigen::Vector4d barycentric = Eigen::Vector4d::Constant(kEdgeOrbit[0]);
        barycentric[a] = barycentric[b] = 0.5 - kEdgeOrbit[0];
        rule.push_back(pointAt(barycentric, kEdgeOrbit[1]));
    }
    return rule;
}

const std::vector<IntegrationPoint> kRule = makeRule();

/// The symmetric 4-point rule, of degree two: exact for the stiffness of a straight element, whose Jacobian is
/// constant.
std::vector<IntegrationPoint> makeStraightRule() {
    constexpr double kFar = 0.13819660112501051518;
    std::vector<IntegrationPoint> rule;
    for (int corner = 0; corner < 4; ++corner) {
        Eigen::Vector4d barycentric = Eigen::Vector4d::Constant(kFar);
        barycentric[corner] = 1.0 - 3.0 * kFar;
        rule.push_back(pointAt(barycentric, 1.0 / 24.0));
    }
    return rule;
}

const std::vector<IntegrationPoint> kStraightRule = makeStraightRule();
constexpr int kStraightPointCount = 4;

/// A mid-side node this near its edge's midpoint, as a share of the edge, leaves the element straight but for rounding.
constexpr double kStraight = 1e-12;

template <int Points>
ElementMatrix stiffnessAt(const ElasticMaterial& material, const std::array<double, Points>& volumes,
                          const std::array<ElementVectors, Points>& gradients) {
    using Matrix10 = Eigen::Matrix<double, 10, 10>;
    // Column p of slopes[i] holds the derivatives of the shape functions along axis i at point p, times the square
    // root of the point's volume, so that each product below is symmetric to the last bit.
    std::array<Eigen::Matrix<double, 10, Points>, 3> slopes;
    for (int p = 0; p < Points; ++p)
        for (int i = 0; i < 3; ++i)
            slopes[i].col(p) = std::sqrt(volumes[p]) * gradients[p].row(i).transpose();
    // Entry (a, b) of products[i][j] is the integral of dNa/dxi dNb/dxj; those with i > j are the others' transposes.
    std::array<std::array<Matrix10, 3>, 3> products;
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            products[i][j] = slopes[i].lazyProduct(slopes[j].transpose());
    for (int i = 1; i < 3; ++i)
        for (int j = 0; j < i; ++j)
            products[i][j] = products[j][i].transpose();
    const Matrix10 divergence = products[0][0] + products[1][1] + products[2][2];

    const double lambda = material.lameModulus();
    const double mu = material.shearModulus();
    ElementMatrix k;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Matrix10 part = lambda * products[i][j] + mu * products[j][i];
            if (i == j)
                part += mu * divergence;
            k(Eigen::seqN(i, 10, 3), Eigen::seqN(j, 10, 3)) = part;
        }
    }
    return k;
}

} // namespace

ElementVectors gather(const NodalVectors& field, const Tet10& nodes) {
    ElementVectors values;
    for (int a = 0; a < 10; ++a)
        values.col(a) = field[nodes[a]];
    return values;
}

Element::Element(const Problem& problem, const Tet10& nodes)
    : problem_(problem), positions_(gather(problem.nodes, nodes)) {
    // Relative to a corner, so that a part far from the origin loses no digits.
    const ElementVectors local = positions_.colwise() - positions_.col(0);
    for (int edge = 0; edge < 6; ++edge) {
        const auto [a, b] = kEdgeEnds[edge];
        const Vec3 offset = local.col(4 + edge) - 0.5 * (local.col(a) + local.col(b));
        straight_ = straight_ && offset.norm() <= kStraight * (local.col(b) - local.col(a)).norm();
    }
    if (straight_) {
        // Row i of the Jacobian is the edge from corner 0 to corner i + 1, the same at every point.
        const Mat3 jacobian = local.middleCols<3>(1).transpose();
        determinant_ = jacobian.determinant();
        if (!(determinant_ > 0.0))
            throw NoSolution("the mesh has an inverted element");
        inverse_ = jacobian.inverse();
    }
    for (int p = 0; p < kPointCount; ++p) {
        if (straight_) {
            volumes_[p] = kRule[p].weight * determinant_;
            continue;
        }
        const Mat3 jacobian = kRule[p].derivatives.lazyProduct(local.transpose());
        volumes_[p] = kRule[p].weight * jacobian.determinant();
        if (!(volumes_[p] > 0.0))
            throw NoSolution("the mesh has an inverted element");
        gradients_[p] = jacobian.inverse().lazyProduct(kRule[p].derivatives);
    }
}

ElementVectors Element::gradientsAt(int point) const {
    return straight_ ? ElementVectors(inverse_.lazyProduct(kRule[point].derivatives)) : gradients_[point];
}

double Element::volume() const {
    return std::accumulate(volumes_.begin(), volumes_.end(), 0.0);
}

ElementMatrix Element::stiffness() const {
    if (!straight_)
        return stiffnessAt<kPointCount>(problem_.material, volumes_, gradients_);
    std::array<double, kStraightPointCount> volumes;
    std::array<ElementVectors, kStraightPointCount> gradients;
    for (int p = 0; p < kStraightPointCount; ++p) {
        volumes[p] = kStraightRule[p].weight * determinant_;
        gradients[p] = inverse_.lazyProduct(kStraightRule[p].derivatives);
    }
    return stiffnessAt<kStraightPointCount>(problem_.material, volumes, gradients);
}

ElementMatrix Element::mass() const {
    Eigen::Matrix<double, 10, 10> scalar = Eigen::Matrix<double, 10, 10>::Zero();
    for (int p = 0; p < kPointCount; ++p)
        scalar += problem_.material.density * volumes_[p] * kRule[p].shape * kRule[p].shape.transpose();
    ElementMatrix m;
    for (int b = 0; b < 10; ++b)
        for (int a = 0; a < 10; ++a)
            m.block<3, 3>(3 * a, 3 * b) = scalar(a, b) * Mat3::Identity();
    return m;
}

ElementVectors Element::inertialLoad() const {
    const Vec3& omega = problem_.angularVelocity;
    ElementVectors load = ElementVectors::Zero();
    for (int p = 0; p < kPointCount; ++p) {
        const Vec3 arm = positions_ * kRule[p].shape - problem_.axisPoint;
        const Vec3 pull = problem_.gravity - omega.cross(omega.cross(arm));
        load += problem_.material.density * volumes_[p] * pull * kRule[p].shape.transpose();
    }
    return load;
}

ElementVectors Element::thermalLoad() const {
    ElementVectors load = ElementVectors::Zero();
    for (int p = 0; p < kPointCount; ++p)
        load += volumes_[p] * gradientsAt(p);
    return problem_.material.expansionModulus() * problem_.thermalStrain * load;
}

double Element::strainEnergy(const ElementVectors& displacement) const {
    const double lambda = problem_.material.lameModulus();
    const double mu = problem_.material.shearModulus();
    double energy = 0.0;
    for (int p = 0; p < kPointCount; ++p) {
        const Mat3 gradient = displacement.lazyProduct(gradientsAt(p).transpose());
        const Mat3 strain = 0.5 * (gradient + gradient.transpose()) - problem_.thermalStrain * Mat3::Identity();
        energy += volumes_[p] * (0.5 * lambda * strain.trace() * strain.trace() + mu * strain.squaredNorm());
    }
    return energy;
}

} // namespace tessara::host
