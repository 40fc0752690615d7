/*
 * Removes the edges and vertices that part nothing: seams of analytic faces, vertices that split
 * one curve between the same faces, and tiny leftover edges. Seams go first, because only then can
 * a vertex at their ends be left with just two edges to join. Two tables, from edges to faces and
 * from vertices to edges, drive the work and are kept in step with each change. Dropped edges lose
 * their uses but stay in the boundary's list, so that indices remain valid.
 */
#include "host/model/kernel/boundary.h"

#include <set>

namespace tessara::host {
namespace {

using Edge = Boundary::Edge;
using EdgeUse = Boundary::EdgeUse;

/// Whether `next`, which shares a vertex with `edge`, lies on the same line or circle or was cut from the same curve.
bool continues(const Edge& edge, const Edge& next, double tolerance) {
    const std::optional<gp_Circ> circle = edge.circle(), nextCircle = next.circle();
    if (circle && nextCircle) {
        // The cross product is the sine of the angle between the axes, so times the radius it is
        // how far the circles part at the rim: 1e-5 at radius 50 makes 5e-4. Opposite axes count
        // as parallel.
        const double tilt = circle->Axis().Direction().XYZ().CrossMagnitude(nextCircle->Axis().Direction().XYZ());
        return circle->Location().Distance(nextCircle->Location()) <= tolerance &&
               std::abs(circle->Radius() - nextCircle->Radius()) <= tolerance && tilt * circle->Radius() <= tolerance;
    }
    if (edge.isLine() || next.isLine())
        return edge.isLine() && next.isLine() && edge.source == next.source;
    const double slack = 1e-9 * (edge.range.width() + next.range.width());
    const auto meet = [&](double a, double b) {
        // On a periodic curve, ends a whole period apart are the same point: with a period of 10,
        // 10 and 0 meet.
        return std::abs(edge.curve->IsPeriodic() ? std::remainder(a - b, edge.curve->Period()) : a - b) <= slack;
    };
    return !circle && !nextCircle && edge.source == next.source &&
           (meet(edge.range.last, next.range.first) || meet(edge.range.first, next.range.last));
}

class EdgeDropper {
public:
    explicit EdgeDropper(Boundary& boundary)
        : boundary_(boundary), users_(boundary.edges.size()), edgesAt_(boundary.vertices.size()) {
        // Going through the faces in order makes the lists comparable: isIdle() tests them for
        // plain equality, and a seam shows up as one face twice.
        for (std::size_t face = 0; face < boundary.faces.size(); ++face)
            for (const EdgeUse& use : boundary.faces[face].uses)
                users_[use.edge].push_back(face);
    }

    void run() {
        std::set<std::size_t> seamEnds;
        for (std::size_t index = 0; index < boundary_.edges.size(); ++index) {
            const Edge& edge = boundary_.edges[index];
            if (isAnalyticSeam(index)) {
                seamEnds.insert({edge.start, edge.end});
                drop(index);
            } else if (!users_[index].empty()) {
                // A closed edge is entered twice at its one vertex, which isIdle() recognises and
                // leaves alone.
                edgesAt_[edge.start].push_back(index);
                edgesAt_[edge.end].push_back(index);
            }
        }
        for (const std::size_t vertex : seamEnds)
            if (isIdle(vertex))
                joinOneCurve(vertex);
        for (std::size_t vertex = 0; vertex < edgesAt_.size(); ++vertex)
            if (isIdle(vertex))
                absorbSpeck(vertex);
        // This waits until the seams are gone, as a seam that ran to the apex would otherwise
        // count as an edge ending there.
        for (Boundary::Face& face : boundary_.faces)
            if (face.apex && endsAnEdgeOf(face, *face.apex))
                face.apex.reset();
    }

private:
    bool isAnalyticSeam(std::size_t edge) const {
        const std::vector<std::size_t>& users = users_[edge];
        return users.size() == 2 && users[0] == users[1] && boundary_.faces[users[0]].analytic;
    }

    bool endsAnEdgeOf(const Boundary::Face& face, std::size_t vertex) const {
        return std::ranges::any_of(face.uses, [&](const EdgeUse& use) {
            return boundary_.edges[use.edge].start == vertex || boundary_.edges[use.edge].end == vertex;
        });
    }

    void drop(std::size_t edge) {
        for (const std::size_t face : users_[edge])
            std::erase_if(boundary_.faces[face].uses, [&](const EdgeUse& use) { return use.edge == edge; });
        users_[edge].clear();
    }

    /// Whether the vertex only parts two edges that run between the same faces.
    bool isIdle(std::size_t vertex) const {
        const std::vector<std::size_t>& meeting = edgesAt_[vertex];
        return meeting.size() == 2 && meeting[0] != meeting[1] && users_[meeting[0]] == users_[meeting[1]];
    }

    /// Lets `kept` end where `gone` did, in place of the idle vertex between them.
    void bridge(std::size_t vertex, std::size_t keptIndex, std::size_t goneIndex) {
        Edge& kept = boundary_.edges[keptIndex];
        const Edge& gone = boundary_.edges[goneIndex];
        // Take two half circles, edge 0 from A to B and edge 1 from B to A, with A idle. Edge 0 is
        // kept and now starts at B, and B's list becomes {0, 0}. B is thus no longer idle, and the
        // closed circle keeps one vertex.
        const std::size_t farEnd = gone.start == vertex ? gone.end : gone.start;
        (kept.end == vertex ? kept.end : kept.start) = farEnd;
        // The summed widths may miss a full turn by rounding, so a circle that has just closed
        // gets exactly one.
        if (kept.isClosed() && kept.circle())
            kept.range.last = kept.range.first + kFullTurn;
        std::ranges::replace(edgesAt_[farEnd], goneIndex, keptIndex);
        edgesAt_[vertex].clear();
        drop(goneIndex);
    }

    void joinOneCurve(std::size_t vertex) {
        const std::size_t keptIndex = edgesAt_[vertex][0], goneIndex = edgesAt_[vertex][1];
        Edge& kept = boundary_.edges[keptIndex];
        const Edge& gone = boundary_.edges[goneIndex];
        if (!continues(kept, gone, boundary_.tolerance()) || !canGrow(kept, gone, vertex))
            return;
        // The range must grow before bridge(), which moves the very end that tells which side to
        // extend. Only the width of the other edge counts, so its direction does not matter: 0 to
        // 2 and a width of 3 give 0 to 5.
        if (kept.end == vertex)
            kept.range.last += gone.range.width();
        else
            kept.range.first -= gone.range.width();
        bridge(vertex, keptIndex, goneIndex);
    }

    /// A speck is what rounding leaves of a tangency. It bounds no feature, and no sound element fits on it.
    void absorbSpeck(std::size_t vertex) {
        constexpr double kShareOfSolid = 1e-5, kShareOfNeighbour = 1e-4;
        // Measured by way of the middle, since the chord of a closed edge would be zero.
        const auto roughLength = [&](std::size_t index) {
            const Edge& edge = boundary_.edges[index];
            return edge.pointAt(0).Distance(edge.pointAt(0.5)) + edge.pointAt(0.5).Distance(edge.pointAt(1));
        };
        const auto [speck, neighbour] = std::ranges::minmax(edgesAt_[vertex], {}, roughLength);
        // Both limits must hold: in a solid of size 100 beside a neighbour 5 long, they are 1e-3
        // and 5e-4, so a speck is shorter than 5e-4. The neighbour takes over the far vertex, but
        // its range does not grow unless it closes a circle.
        if (roughLength(speck) < std::min(kShareOfSolid * boundary_.size, kShareOfNeighbour * roughLength(neighbour)))
            bridge(vertex, neighbour, speck);
    }

    /// A spline that is closed but not periodic cannot run on past its own ends.
    static bool canGrow(const Edge& kept, const Edge& gone, std::size_t vertex) {
        // The middle of the added stretch is tested, as its end may miss the curve's by rounding.
        // On a closed spline from 0 to 10 cut at 4, the piece from 4 to 10 cannot grow at 10,
        // where 12 is outside, but can at 4, where 2 is inside.
        const double reached =
            kept.end == vertex ? kept.range.last + gone.range.width() / 2 : kept.range.first - gone.range.width() / 2;
        return kept.curve->IsPeriodic() ||
               Span{kept.curve->FirstParameter(), kept.curve->LastParameter()}.contains(reached);
    }

    Boundary& boundary_;
    std::vector<std::vector<std::size_t>> users_;   ///< For each edge, a face for each use, in ascending order.
    std::vector<std::vector<std::size_t>> edgesAt_; ///< For each vertex, an edge for each end that lies there.
};

} // namespace

// A dropper serves for one run: a second would enter the edges in its vertex table again.
void dropNeedlessEdges(Boundary& boundary) {
    EdgeDropper(boundary).run();
}

} // namespace tessara::host
