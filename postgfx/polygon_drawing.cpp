/*
 * Turns a polygon into renderer calls, whole or triangle by triangle. Each function gathers one
 * entry per corner from the model's per-node arrays; the triangle forms then pick entries by the
 * corner numbers from triangles(), so positions, values and vectors stay in step. Nothing is kept
 * between calls, so a drawing follows whatever coordinates and values the model holds at that
 * moment.
 */
#include "postgfx/polygon_drawing.h"

#include "postgfx/post_model.h"

namespace tessara::postgfx {

void drawWholePolygon(PostRenderer& renderer, const PostModel& model, const PostPolygon& polygon, const double* offset,
                      const std::optional<Xyz>& normal) {
    std::vector<Xyz> positions = polygon.positions(model, model.coordinates());
    if (offset)
        for (Xyz& p : positions)
            p = {p[0] + offset[0], p[1] + offset[1], p[2] + offset[2]};
    // A given normal is repeated for each corner, because the renderer gets one vector beside each
    // position.
    const std::vector<Xyz> vectors =
        normal ? std::vector<Xyz>(positions.size(), *normal) : polygon.positions(model, model.nodeVectors());
    renderer.drawPolygon(positions, vectors);
}

void drawFlatTriangles(PostRenderer& renderer, const PostModel& model, PostPolygon& polygon) {
    const std::vector<Xyz> positions = polygon.positions(model, model.coordinates());
    const std::vector<Xyz> vectors = polygon.positions(model, model.nodeVectors());
    // This stores the normal in the polygon, which is why the polygon is not const here. The
    // triangles below are still sent with the per-node vectors.
    polygon.computeNormal(model);
    for (const auto& triangle : polygon.triangles())
        renderer.drawPolygon(atCorners(positions, triangle), atCorners(vectors, triangle));
}

void drawColouredTriangles(PostRenderer& renderer, const PostModel& model, const PostPolygon& polygon,
                           bool withVectors) {
    const std::vector<Xyz> positions = polygon.positions(model, model.coordinates());
    const std::vector<double> scaled = polygon.values(model, model.scaledValues());
    const std::vector<Xyz> vectors = polygon.positions(model, model.nodeVectors());
    const auto triangles = polygon.triangles();
    for (std::size_t s = 0; s < triangles.size(); ++s) {
        std::array<Xyz, 3> cornerVectors = atCorners(vectors, triangles[s]);
        // The index s doubles as the sub-triangle number, so triangles() must list a face's
        // triangles in the order their normals were stored. A face without stored normals sends
        // zero vectors.
        if (polygon.isFace()) {
            const Xyz normal = model.subTriangleNormal(polygon.element(), polygon.face(), static_cast<int>(s));
            cornerVectors = {normal, normal, normal};
        }
        renderer.drawColouredTriangle(atCorners(positions, triangles[s]), atCorners(scaled, triangles[s]),
                                      withVectors ? &cornerVectors : nullptr);
    }
}

} // namespace tessara::postgfx
