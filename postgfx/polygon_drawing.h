#pragma once

// The three ways a polygon goes to the renderer, shared by the displays.

#include "interfaces/postgfx.h"
#include "postgfx/polygon.h"

#include <array>
#include <optional>
#include <vector>

namespace tessara::postgfx {

class PostModel;

/// The entries of a per-corner list at a triangle's three corners.
template <class T>
std::array<T, 3> atCorners(const std::vector<T>& perCorner, const PostPolygon::Triangle& triangle) {
    return {perCorner[static_cast<std::size_t>(triangle[0])], perCorner[static_cast<std::size_t>(triangle[1])],
            perCorner[static_cast<std::size_t>(triangle[2])]};
}

/// The polygon whole, shifted by `offset` (three doubles, or null), with `normal` at every corner or else the
/// model's per-node vectors.
void drawWholePolygon(PostRenderer& renderer, const PostModel& model, const PostPolygon& polygon, const double* offset,
                      const std::optional<Xyz>& normal);

/// Each of its flat triangles as a polygon of its own, with the model's per-node vectors; recomputes its normal.
void drawFlatTriangles(PostRenderer& renderer, const PostModel& model, PostPolygon& polygon);

/// Each of its flat triangles coloured by the scaled values. With vectors, a face gives its sub-triangles' stored
/// normals and any other polygon the per-node vectors; without, none are sent.
void drawColouredTriangles(PostRenderer& renderer, const PostModel& model, const PostPolygon& polygon,
                           bool withVectors);

} // namespace tessara::postgfx
