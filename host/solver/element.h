#pragma once

#include "host/solver/problem.h"

namespace tessara::host {

/// Row and column 3 a + i belong to direction i of node a.
using ElementMatrix = Eigen::Matrix<double, 30, 30>;
/// One column for each node.
using ElementVectors = Eigen::Matrix<double, 3, 10>;

ElementVectors gather(const NodalVectors& field, const Tet10& nodes);

/// The integrals over one curved 10-node tetrahedron, by a rule of degree five. That is exact for the mass of a
/// straight element, and lets a curved one carry a uniform stress exactly. A straight element's stiffness, of degree
/// two, takes a rule of four points.
class Element {
public:
    /// Throws `NoSolution` for an inverted element.
    Element(const Problem& problem, const Tet10& nodes);

    double volume() const;
    ElementMatrix stiffness() const;
    ElementMatrix mass() const;
    /// The nodal forces of gravity and rotation.
    ElementVectors inertialLoad() const;
    ElementVectors thermalLoad() const;
    /// The elastic energy of a displacement, free expansion taken out.
    double strainEnergy(const ElementVectors& displacement) const;

    static constexpr int kPointCount = 14;

private:
    /// The gradients of the shape functions at an integration point. A straight element forms them when asked, from
    /// its one Jacobian, since its stiffness takes other points.
    ElementVectors gradientsAt(int point) const;

    const Problem& problem_;
    ElementVectors positions_;
    /// At each integration point, the volume it stands for and, for a curved element, the gradients of the shape
    /// functions.
    std::array<double, kPointCount> volumes_;
    std::array<ElementVectors, kPointCount> gradients_;
    /// Whether every mid-side node is at its edge's midpoint, so that the Jacobian is the same throughout.
    bool straight_ = true;
    /// A straight element's Jacobian determinant and inverse.
    double determinant_ = 0.0;
    Mat3 inverse_;
};

} // namespace tessara::host
