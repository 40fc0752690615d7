#pragma once

// Where a per-node field reaches a level: crossings on element edges, the pieces they make on element faces, and the
// closed polygons the pieces chain into. Iso-surfaces, value bands and sections share them.
//
// An edge is crossed exactly when one end lies above the level and the other at or below it, so a node on the level
// counts as below, every closed walk is crossed an even number of times, and a surface through nodes has no holes.

#include "postgfx/polygon.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>

namespace tessara::postgfx {

class PostModel;

/// A scalar per node: the nodal values (stride 1, offset 0) or the heights of a plane frame (stride 3, offset 2).
struct NodeField {
    const double* data = nullptr;
    int stride = 1;
    int offset = 0;

    static NodeField values(const double* values) { return {values, 1, 0}; }
    static NodeField heights(const double* frameCoordinates) { return {frameCoordinates, 3, 2}; }

    double at(std::int32_t node) const { return data[static_cast<std::ptrdiff_t>(stride) * node + offset]; }
    double at(const Vertex& vertex) const {
        return stride == 1 ? vertex.value(data) : vertex.position(data)[static_cast<std::size_t>(offset)];
    }
};

/// Two crossings of one face, or of one sub-triangle.
using Piece = std::array<Vertex, 2>;
using PieceList = std::deque<Piece>;

/// The crossing of the edge a-b, if it has one: the vertex a + t (b - a) where the field equals the level.
std::optional<Vertex> crossing(std::int32_t a, std::int32_t b, const NodeField& field, double level);

/// True when some node of the element lies above the level and some at or below it.
bool straddles(std::span<const std::int32_t> nodes, const NodeField& field, double level);

/// The pieces of each face of the element, walking its boundary and pairing crossings in turn; each goes to the
/// front of `pieces`. Answers the most crossings any one face had.
int facePieces(const PostModel& model, std::int32_t element, const NodeField& field, double level, PieceList& pieces);

/// The pieces of each sub-triangle of each face of the element.
void subTrianglePieces(const PostModel& model, std::int32_t element, const NodeField& field, double level,
                       PieceList& pieces);

/// Chains one element's pieces into closed polygons through the edges their ends lie on; each goes to the front of
/// `polygons`. Answers how many were made.
int chainPieces(PieceList pieces, std::int32_t element, PolygonList& polygons);

/// The polygons through the element where the field equals the level, as an iso-surface is built.
int levelPolygons(const PostModel& model, std::int32_t element, const NodeField& field, double level,
                  PolygonList& polygons);

} // namespace tessara::postgfx
