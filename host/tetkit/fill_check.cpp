#include "host/tetkit/fill.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace tessara::host {
namespace {

/// Below this, rounding decides whether a tetrahedron is inverted.
constexpr double kLeastFullness = 1e-12;

/// One side of a triangle.
struct Side {
    NodeTriple ascending;
    bool flipped = false; ///< the side from which the ascending corners run clockwise

    /// The side to which the triangle's normal points.
    explicit Side(NodeTriple corners) {
        std::ranges::rotate(corners, std::ranges::min_element(corners));
        flipped = corners[1] > corners[2];
        if (flipped)
            std::swap(corners[1], corners[2]);
        ascending = corners;
    }
    Side other() const {
        Side side = *this;
        side.flipped = !flipped;
        return side;
    }
    auto operator<=>(const Side&) const = default;
};

/// No side of a triangle holds two tetrahedra, the material side of each given triangle holds one, and only the other
/// side of a given triangle may be empty.
bool hasExactlyThisBoundary(const ClosedSurface& surface, const Fill& fill) {
    std::vector<Side> filled, outer;
    filled.reserve(4 * fill.tets.size());
    for (const NodeQuad& tet : fill.tets)
        for (const NodeTriple& face : facesOf(tet))
            filled.emplace_back(face);
    for (const NodeTriple& triangle : surface.triangles)
        outer.emplace_back(triangle);
    std::ranges::sort(filled);
    std::ranges::sort(outer);

    for (std::size_t i = 0; i < filled.size(); ++i) {
        const bool hasTwin = i + 1 < filled.size() && filled[i + 1].ascending == filled[i].ascending;
        if (hasTwin && filled[i + 1] == filled[i])
            return false;
        if (hasTwin && i + 2 < filled.size() && filled[i + 2] == filled[i + 1])
            return false;
        if (hasTwin)
            ++i;
        else if (!std::ranges::binary_search(outer, filled[i].other()))
            return false;
    }
    return std::ranges::all_of(outer,
                               [&](const Side& side) { return std::ranges::binary_search(filled, side.other()); });
}

Xyz difference(const Xyz& a, const Xyz& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double dot(const Xyz& a, const Xyz& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

double fullness(const std::vector<Xyz>& points, const NodeTriple& base, const Xyz& apex) {
    const Xyz& origin = points[base[0]];
    const Xyz u = difference(points[base[1]], origin), v = difference(points[base[2]], origin),
              w = difference(apex, origin);
    double longest = 0.0;
    for (const Xyz& edge : {u, v, w, difference(u, v), difference(v, w), difference(w, u)})
        longest = std::max(longest, dot(edge, edge));
    const Xyz normal{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return longest > 0.0 ? 0.5 * dot(normal, w) / (longest * std::sqrt(longest)) : 0.0;
}

KitError checkFill(const ClosedSurface& surface, const Fill& fill) {
    if (!std::ranges::equal(std::span(fill.points).first(surface.nodes.size()), surface.nodes) ||
        !hasExactlyThisBoundary(surface, fill))
        return KitError::BoundaryChanged;
    const auto isSolid = [&](const NodeQuad& tet) { return fullness(fill.points, tet) > kLeastFullness; };
    return std::ranges::all_of(fill.tets, isSolid) ? KitError::None : KitError::FlatTet;
}

} // namespace tessara::host
