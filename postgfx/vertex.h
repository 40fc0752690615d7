#pragma once

// A point of a display, held as where it lies on the mesh rather than as coordinates: at a node, on the line between
// two nodes, or between two other such points. Its position, value and vector are read from whatever per-node array
// is given, so a display follows new coordinates (a deformed shape, a plane's frame) and new values without being
// built again.

#include "interfaces/xyz.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tessara::postgfx {

class Vertex {
public:
    enum class Kind : std::uint8_t { Node = 1, Edge = 2, Split = 3 };

    static Vertex atNode(std::int32_t node) { return Vertex(Kind::Node, node, node, 0.0); }
    /// The point a + t (b - a).
    static Vertex onEdge(std::int32_t a, std::int32_t b, double t) { return Vertex(Kind::Edge, a, b, t); }
    /// The point p + t (q - p).
    static Vertex between(Vertex p, Vertex q, double t);

    Vertex(const Vertex& other);
    Vertex& operator=(const Vertex& other);
    Vertex(Vertex&&) noexcept = default;
    Vertex& operator=(Vertex&&) noexcept = default;
    ~Vertex();

    Kind kind() const { return kind_; }
    /// The node of a vertex at a node, else -1.
    std::int32_t nodeIndex() const { return kind_ == Kind::Node ? a_ : -1; }
    /// True for a vertex on the edge between these two nodes, in either order, wherever along it.
    bool liesOnEdge(std::int32_t a, std::int32_t b) const {
        return kind_ == Kind::Edge && ((a_ == a && b_ == b) || (a_ == b && b_ == a));
    }
    bool liesOnSameEdgeAs(const Vertex& other) const {
        return other.kind_ == Kind::Edge && liesOnEdge(other.a_, other.b_);
    }

    /// From an array of three doubles for each node.
    Xyz position(const double* perNode3) const;
    /// From an array of one double for each node.
    double value(const double* perNode) const;

    /// Equal when both denote the same point in the same way.
    bool operator==(const Vertex& other) const;

private:
    Vertex(Kind kind, std::int32_t a, std::int32_t b, double t) : kind_(kind), a_(a), b_(b), t_(t) {}

    Kind kind_;
    std::int32_t a_;
    std::int32_t b_;
    double t_;
    /// The two ends of a split vertex.
    std::unique_ptr<std::array<Vertex, 2>> ends_;
};

} // namespace tessara::postgfx
