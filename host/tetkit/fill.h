// The kit's own view of its work. Points are numbered from 0.
#pragma once

#include "interfaces/xyz.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tessara::host {

using NodeTriple = std::array<std::int32_t, 3>;
using NodeQuad = std::array<std::int32_t, 4>;

/// The kit's error codes. None is among those that ask the caller for more memory.
enum class KitError : std::int32_t {
    None = 0,
    BadInput = 101,
    Stopped = 102,
    NotFilled = 103,       ///< TetGen refused, crashed or ran on, as it does when the surface crosses itself
    BoundaryChanged = 104, ///< the tetrahedra do not have exactly the given triangles and nodes
    FlatTet = 105,
    NoOutput = 106, ///< there is nothing to copy, or not as much as was asked for
};

struct ClosedSurface {
    std::vector<Xyz> nodes;
    std::vector<NodeTriple> triangles;
};

struct Fill {
    std::vector<Xyz> points; ///< the nodes of the surface, then those created
    std::vector<NodeQuad> tets;
};

/// The faces of a positively oriented tetrahedron, with their normals inward; face i lies opposite corner i.
inline std::array<NodeTriple, 4> facesOf(const NodeQuad& t) {
    return {{{t[1], t[3], t[2]}, {t[0], t[2], t[3]}, {t[0], t[3], t[1]}, {t[0], t[1], t[2]}}};
}

/// The height of `apex` over the triangle, on the side of its normal, times its area, over the cube of the longest of
/// the six edges: 0.35 for a regular tetrahedron, 0 for a flat one, negative for an inverted one.
double fullness(const std::vector<Xyz>& points, const NodeTriple& base, const Xyz& apex);

inline double fullness(const std::vector<Xyz>& points, const NodeQuad& tet) {
    return fullness(points, {tet[0], tet[1], tet[2]}, points[tet[3]]);
}

/// Runs TetGen, which may abort or never return: for a child process only. Throws when TetGen refuses.
Fill fillWithTetGen(const ClosedSurface& surface);

/// Replaces each nearly flat tetrahedron, with as few neighbours as it takes, by tetrahedra around a new point.
void removeFlatTets(const ClosedSurface& surface, Fill& fill);

/// Whether the fill keeps all that `ghs3dMesh` promises.
KitError checkFill(const ClosedSurface& surface, const Fill& fill);

} // namespace tessara::host
