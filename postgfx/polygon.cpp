/*
 * Gives element faces and free polygons one interface of corners, positions, values and triangles.
 * A face stores only its element and face index and looks its nodes up in the model at each call;
 * a free polygon carries its own vertices. Callers such as the pick grid need not know which kind
 * they hold.
 */
#include "postgfx/polygon.h"

#include "postgfx/pick_grid.h"
#include "postgfx/plane_math.h"
#include "postgfx/post_model.h"

namespace tessara {

using postgfx::PostModel;
using postgfx::Vertex;

std::unique_ptr<PostPolygon> PostPolygon::ofFace(std::int32_t element, std::int32_t face) {
    return std::unique_ptr<PostPolygon>(new PostPolygon(element, face));
}

std::unique_ptr<PostPolygon> PostPolygon::ofVertices(std::int32_t element) {
    return std::unique_ptr<PostPolygon>(new PostPolygon(element, -1));
}

PostPolygon::~PostPolygon() {
    // The grid keeps plain pointers to this polygon in its cells, picks and selection; forget
    // removes them before the memory goes.
    if (grid_)
        grid_->forget(this);
}

int PostPolygon::cornerCount() const {
    return isFace() ? postgfx::kFaceNodeCount : static_cast<int>(vertices_.size());
}

Vertex PostPolygon::corner(const PostModel& model, int i) const {
    if (isFace())
        return Vertex::atNode(model.faceNodes(element_, face_)[static_cast<std::size_t>(i)]);
    return vertices_[static_cast<std::size_t>(i)];
}

// Any array with three doubles per node will do: computeNormal passes the model's coordinates, the
// pick grid its projected ones.
std::vector<Xyz> PostPolygon::positions(const PostModel& model, const double* perNode3) const {
    std::vector<Xyz> result;
    if (isFace()) {
        for (const std::int32_t node : model.faceNodes(element_, face_))
            result.push_back(Vertex::atNode(node).position(perNode3));
    } else {
        result.reserve(vertices_.size());
        for (const Vertex& vertex : vertices_)
            result.push_back(vertex.position(perNode3));
    }
    return result;
}

std::vector<double> PostPolygon::values(const PostModel& model, const double* perNode) const {
    std::vector<double> result;
    if (isFace()) {
        for (const std::int32_t node : model.faceNodes(element_, face_))
            result.push_back(perNode[node]);
    } else {
        result.reserve(vertices_.size());
        for (const Vertex& vertex : vertices_)
            result.push_back(vertex.value(perNode));
    }
    return result;
}

std::vector<PostPolygon::Triangle> PostPolygon::triangles() const {
    if (isFace())
        return {postgfx::kFaceSubTriangles.begin(), postgfx::kFaceSubTriangles.end()};
    std::vector<Triangle> fan;
    // Five corners give (0,1,2), (0,2,3) and (0,3,4); fewer than three give no triangle.
    for (int k = 0; k + 2 < cornerCount(); ++k)
        fan.push_back({0, k + 1, k + 2});
    return fan;
}

void PostPolygon::computeNormal(const PostModel& model) {
    const std::vector<Xyz> p = positions(model, model.coordinates());
    if (p.size() < 2)
        return;
    // Uses the two sides that meet at the first corner. With two corners both are the same side,
    // and the normal becomes zero; with fewer the old normal stays.
    normal_ = postgfx::unitOrZero(postgfx::cross(postgfx::minus(p[1], p[0]), postgfx::minus(p.back(), p[0])));
}

std::unique_ptr<PostPolygon> PostPolygon::clone() const {
    // Grid membership is not passed on: the copy must be added to a grid itself before it can be
    // picked.
    auto copy = std::unique_ptr<PostPolygon>(new PostPolygon(element_, face_));
    copy->normal_ = normal_;
    for (const Vertex& vertex : vertices_)
        copy->addVertex(vertex);
    return copy;
}

} // namespace tessara
