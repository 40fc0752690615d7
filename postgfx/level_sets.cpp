/*
 * Turns a scalar field over an element's nodes into polygons on which the field equals a level.
 * levelPolygons first asks straddles whether the level passes through the element at all;
 * facePieces then collects segments on the faces and chainPieces joins them end to end. Both piece
 * collectors rest on pairCrossings, which walks a closed loop of nodes edge by edge.
 */
#include "postgfx/level_sets.h"

#include "postgfx/post_model.h"

namespace tessara::postgfx {

std::optional<Vertex> crossing(std::int32_t a, std::int32_t b, const NodeField& field, double level) {
    const double va = field.at(a);
    const double vb = field.at(b);
    // Ends on different sides also have different values, so the division below is never by zero.
    // From 2 to 6 at level 3 the share is 0.25; when one end is on the level it is 0 or 1, that
    // node itself.
    if ((va > level) == (vb > level))
        return std::nullopt;
    return Vertex::onEdge(a, b, (level - va) / (vb - va));
}

bool straddles(std::span<const std::int32_t> nodes, const NodeField& field, double level) {
    bool above = false;
    bool atOrBelow = false;
    for (const std::int32_t node : nodes)
        (field.at(node) > level ? above : atOrBelow) = true;
    return above && atOrBelow;
}

namespace {

/// Pairs the crossings of one closed walk in turn. With the crossing rule the count is even.
template <std::size_t N>
int pairCrossings(const std::array<std::int32_t, N>& walk, const NodeField& field, double level, PieceList& pieces) {
    std::optional<Vertex> open;
    int count = 0;
    for (std::size_t i = 0; i < N; ++i) {
        std::optional<Vertex> found = crossing(walk[i], walk[(i + 1) % N], field, level);
        if (!found)
            continue;
        ++count;
        if (open) {
            // Crossings pair in walk order: values 0, 2, 0, 2 at level 1 give four, joined first
            // to second and third to fourth.
            pieces.push_front(Piece{std::move(*open), std::move(*found)});
            // A moved-from optional still holds a value; without the reset the next crossing would
            // be taken for a partner.
            open.reset();
        } else {
            open = std::move(found);
        }
    }
    return count;
}

} // namespace

int facePieces(const PostModel& model, std::int32_t element, const NodeField& field, double level, PieceList& pieces) {
    int most = 0;
    for (int face = 0; face < model.facesPerElement(); ++face)
        most = std::max(most, pairCrossings(model.faceNodes(element, face), field, level, pieces));
    return most;
}

void subTrianglePieces(const PostModel& model, std::int32_t element, const NodeField& field, double level,
                       PieceList& pieces) {
    for (int face = 0; face < model.facesPerElement(); ++face) {
        const auto nodes = model.faceNodes(element, face);
        for (const auto& triangle : kFaceSubTriangles) {
            const std::array<std::int32_t, 3> walk{nodes[static_cast<std::size_t>(triangle[0])],
                                                   nodes[static_cast<std::size_t>(triangle[1])],
                                                   nodes[static_cast<std::size_t>(triangle[2])]};
            // A triangle is crossed on two edges or none, so it gives at most one piece and leaves
            // no choice of pairing.
            pairCrossings(walk, field, level, pieces);
        }
    }
}

int chainPieces(PieceList pieces, std::int32_t element, PolygonList& polygons) {
    int made = 0;
    while (!pieces.empty()) {
        auto polygon = PostPolygon::ofVertices(element);
        Vertex last = pieces.front()[0];
        // The piece removed here becomes the closing side: with AB, BC, CA the walk starts at A,
        // takes CA to C and BC to B, and AB closes it.
        pieces.pop_front();
        polygon->addVertex(last);
        for (;;) {
            auto next = pieces.begin();
            int matchedEnd = -1;
            for (; next != pieces.end(); ++next) {
                if ((*next)[1].liesOnSameEdgeAs(last)) {
                    matchedEnd = 1;
                    break;
                }
                if ((*next)[0].liesOnSameEdgeAs(last)) {
                    matchedEnd = 0;
                    break;
                }
            }
            if (matchedEnd < 0)
                break;
            // The far end is copied before the erase, which invalidates the iterator.
            last = (*next)[1 - matchedEnd];
            pieces.erase(next);
            polygon->addVertex(last);
        }
        polygons.push_front(std::move(polygon));
        ++made;
    }
    return made;
}

int levelPolygons(const PostModel& model, std::int32_t element, const NodeField& field, double level,
                  PolygonList& polygons) {
    if (!straddles(model.elementNodes(element), field, level))
        return 0;
    PieceList pieces;
    facePieces(model, element, field, level, pieces);
    return chainPieces(std::move(pieces), element, polygons);
}

} // namespace tessara::postgfx
