#pragma once

// The polygons and segments that displays are made of. A polygon is either a face of an element, read through the
// model's topology, or a list of vertices; neither holds coordinates.

#include "postgfx/vertex.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace tessara::postgfx {
class PostModel;
class PickGrid;
} // namespace tessara::postgfx

namespace tessara {

class PostPolygon {
public:
    using Triangle = std::array<int, 3>;

    /// Face `face` of element `element`, its corners the face's nodes in order around it.
    static std::unique_ptr<PostPolygon> ofFace(std::int32_t element, std::int32_t face);
    /// An empty list of vertices, made from `element` (-1 for none).
    static std::unique_ptr<PostPolygon> ofVertices(std::int32_t element);

    PostPolygon(const PostPolygon&) = delete;
    PostPolygon& operator=(const PostPolygon&) = delete;
    /// A polygon in a pick grid leaves it.
    ~PostPolygon();

    bool isFace() const { return face_ >= 0; }
    std::int32_t element() const { return element_; }
    std::int32_t face() const { return face_; }

    /// Vertices are added at the front, so the list holds them in the reverse order of adding.
    void addVertex(postgfx::Vertex vertex) { vertices_.push_front(std::move(vertex)); }
    int cornerCount() const;
    /// Corner i as a vertex of its own.
    postgfx::Vertex corner(const postgfx::PostModel& model, int i) const;

    /// One entry for each corner, read from an array of three doubles for each node.
    std::vector<Xyz> positions(const postgfx::PostModel& model, const double* perNode3) const;
    /// One entry for each corner, read from an array of one double for each node.
    std::vector<double> values(const postgfx::PostModel& model, const double* perNode) const;
    /// The flat triangles that cover it, by corner numbers: a face's sub-triangles, else a fan from corner 0.
    std::vector<Triangle> triangles() const;

    /// The unit normal stored by `computeNormal`; zero until then.
    const Xyz& normal() const { return normal_; }
    void setNormal(const Xyz& normal) { normal_ = normal; }
    /// From corner 0, corner 1 and the last corner at the model's coordinates: (p1 - p0) x (pl - p0), made unit
    /// unless it is zero.
    void computeNormal(const postgfx::PostModel& model);

    /// A copy with the same source and normal. A copy of a vertex list holds the vertices in reverse order.
    std::unique_ptr<PostPolygon> clone() const;

    /// The grid that holds it, told when it goes.
    void enterGrid(postgfx::PickGrid* grid) { grid_ = grid; }

private:
    PostPolygon(std::int32_t element, std::int32_t face) : element_(element), face_(face) {}

    std::int32_t element_;
    /// -1 for a list of vertices.
    std::int32_t face_;
    Xyz normal_{};
    std::deque<postgfx::Vertex> vertices_;
    postgfx::PickGrid* grid_ = nullptr;
};

} // namespace tessara

namespace tessara::postgfx {

using PolygonList = std::deque<std::unique_ptr<PostPolygon>>;

/// A line between two vertices: a feature edge, a piece of one, or a piece of a probe line.
struct Segment {
    std::array<Vertex, 2> ends;
};

using SegmentList = std::deque<Segment>;

} // namespace tessara::postgfx
