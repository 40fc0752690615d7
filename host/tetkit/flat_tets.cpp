// Four nodes of one planar face, or of one circle, span a volume that is zero but for rounding. TetGen's exact
// arithmetic takes that for a tetrahedron, and cannot always flip it away while it keeps the surface.

#include "host/tetkit/fill.h"

#include <algorithm>
#include <optional>
#include <set>

namespace tessara::host {
namespace {

constexpr double kFlat = 1e-5;
/// A replacement must be this much fuller than the flat tetrahedron.
constexpr double kLeastGain = 10.0;
constexpr std::size_t kLargestCavity = 40;

NodeTriple sorted(NodeTriple corners) {
    std::ranges::sort(corners);
    return corners;
}

bool has(const auto& items, auto item) {
    return std::ranges::find(items, item) != std::ranges::end(items);
}

Xyz between(const Xyz& from, const Xyz& to, double share) {
    return {from[0] + share * (to[0] - from[0]), from[1] + share * (to[1] - from[1]),
            from[2] + share * (to[2] - from[2])};
}

class FlatTetRemover {
public:
    FlatTetRemover(const ClosedSurface& surface, Fill& fill)
        : fill_(fill), tetsAt_(fill.points.size()), removed_(fill.tets.size()) {
        for (const NodeTriple& triangle : surface.triangles)
            surface_.insert(sorted(triangle));
        for (std::size_t tet = 0; tet < fill.tets.size(); ++tet)
            enter(tet);
    }

    void run() {
        for (std::size_t tet = 0, count = fill_.tets.size(); tet < count; ++tet)
            if (!removed_[tet] && fullness(fill_.points, fill_.tets[tet]) < kFlat)
                replace(tet);
        std::vector<NodeQuad> kept;
        for (std::size_t tet = 0; tet < fill_.tets.size(); ++tet)
            if (!removed_[tet])
                kept.push_back(fill_.tets[tet]);
        fill_.tets = std::move(kept);
    }

private:
    /// Tetrahedra that are to be replaced by those which join their hull to one new point.
    struct Cavity {
        Xyz apex;
        std::vector<std::size_t> tets;
        std::vector<NodeTriple> hull = {};
        double worst = 0.0; ///< the least fullness of the new tetrahedra
    };

    void enter(std::size_t tet) {
        for (const std::int32_t corner : fill_.tets[tet])
            tetsAt_[corner].push_back(tet);
    }

    /// Nothing across a triangle of the surface.
    std::optional<std::size_t> neighbour(std::size_t tet, const NodeTriple& face) const {
        if (!surface_.contains(sorted(face)))
            for (const std::size_t other : tetsAt_[face[0]])
                if (other != tet && !removed_[other] && has(fill_.tets[other], face[1]) &&
                    has(fill_.tets[other], face[2]))
                    return other;
        return std::nullopt;
    }

    Xyz centroid(std::size_t tet) const {
        const auto& [a, b, c, d] = fill_.tets[tet];
        const std::vector<Xyz>& p = fill_.points;
        return between(between(p[a], p[b], 0.5), between(p[c], p[d], 0.5), 0.5);
    }

    /// Finds the hull, and gives the tetrahedron behind its worst face, if there is one.
    std::optional<std::size_t> measure(Cavity& cavity) const {
        std::optional<std::size_t> behindWorst;
        cavity.hull.clear();
        for (const std::size_t tet : cavity.tets)
            for (const NodeTriple& face : facesOf(fill_.tets[tet])) {
                const auto behind = neighbour(tet, face);
                if (behind && has(cavity.tets, *behind))
                    continue;
                const double value = fullness(fill_.points, face, cavity.apex);
                if (cavity.hull.empty() || value < cavity.worst) {
                    cavity.worst = value;
                    behindWorst = behind;
                }
                cavity.hull.push_back(face);
            }
        return behindWorst;
    }

    bool keepsEveryNode(const Cavity& cavity) const {
        const auto isOnHull = [&](std::int32_t node) {
            return std::ranges::any_of(cavity.hull, [&](const NodeTriple& face) { return has(face, node); });
        };
        return std::ranges::all_of(cavity.tets,
                                   [&](std::size_t tet) { return std::ranges::all_of(fill_.tets[tet], isOnHull); });
    }

    /// Widens a cavity through its worst face for as long as it can, and keeps the best that it meets.
    void seek(Cavity cavity, Cavity& best) const {
        for (;;) {
            const auto next = measure(cavity);
            if (!keepsEveryNode(cavity))
                return;
            if (cavity.worst > best.worst)
                best = cavity;
            if (!next || cavity.tets.size() == kLargestCavity)
                return;
            cavity.tets.push_back(*next);
        }
    }

    /// The new point is tried on the way from the flat tetrahedron into each of those at its corners.
    void replace(std::size_t flat) {
        const double toBeat = kLeastGain * std::max(fullness(fill_.points, fill_.tets[flat]), 0.0);
        Cavity best{.apex = {}, .tets = {}, .worst = toBeat};
        for (const std::int32_t corner : fill_.tets[flat])
            for (const std::size_t near : tetsAt_[corner])
                if (near != flat && !removed_[near])
                    for (const double share : {1.0, 0.5, 0.1})
                        seek({.apex = between(centroid(flat), centroid(near), share), .tets = {flat}}, best);
        if (!best.tets.empty())
            commit(best);
    }

    void commit(const Cavity& cavity) {
        for (const std::size_t tet : cavity.tets)
            removed_[tet] = true;
        const auto apex = std::int32_t(fill_.points.size());
        fill_.points.push_back(cavity.apex);
        tetsAt_.emplace_back();
        for (const auto& [a, b, c] : cavity.hull) {
            fill_.tets.push_back({a, b, c, apex});
            removed_.push_back(false);
            enter(fill_.tets.size() - 1);
        }
    }

    Fill& fill_;
    std::set<NodeTriple> surface_;
    std::vector<std::vector<std::size_t>> tetsAt_;
    std::vector<bool> removed_;
};

} // namespace

void removeFlatTets(const ClosedSurface& surface, Fill& fill) {
    if (std::ranges::any_of(fill.tets, [&](const NodeQuad& tet) { return fullness(fill.points, tet) < kFlat; }))
        FlatTetRemover(surface, fill).run();
}

} // namespace tessara::host
