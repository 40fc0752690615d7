#pragma once

// Quadratic shape functions. The leading local coordinates are the barycentric coordinates of the first corners; the
// last corner has one minus their sum.

#include "mesher/foundation/vector3.h"

#include <array>

namespace tessara::mesher {

/// (xi, eta) and (xi, eta, zeta).
using Local2 = std::array<double, 2>;
using Local3 = std::array<double, 3>;

/// The triangle's nodes: the corners 0, 1, 2, then the middles of the edges 0-1, 1-2, 2-0.
std::array<double, 6> tri6Shape(const Local2& local);
/// For each node (d/dxi, d/deta).
std::array<Local2, 6> tri6Deriv(const Local2& local);

/// The tetrahedron's nodes: the corners 0 to 3, then the middles of the edges 0-1, 1-2, 2-0, 0-3, 1-3, 2-3.
std::array<double, 10> tet10Shape(const Local3& local);
/// For each node (d/dxi, d/dzeta, d/deta). The last two are exchanged on purpose: that makes the Jacobian positive
/// for a tetrahedron whose corner 3 sees 0, 1, 2 counter-clockwise.
std::array<Local3, 10> tet10Deriv(const Local3& local);

/// The wedge's nodes: the corners 0-2 at zeta = -1 and 3-5 above them at zeta = 1; the middles 6-8 of the bottom edges
/// and 9-11 of the top edges, ordered as in the triangle; the middles 12-14 of the edges 0-3, 1-4, 2-5.
std::array<double, 15> wedge15Shape(const Local3& local);
/// For each node (d/dxi, d/deta, d/dzeta).
std::array<Local3, 15> wedge15Deriv(const Local3& local);

/// Finds a point's local coordinates by Newton's method from the wedge's centre. False when the Jacobian is singular
/// or 20 steps do not settle to 1e-8; `local` holds the last iterate either way.
[[nodiscard]] bool wedge15Inverse(const std::array<Point3, 15>& nodes, const Point3& point, Local3& local);

} // namespace tessara::mesher
