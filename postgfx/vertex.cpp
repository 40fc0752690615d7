/*
 * Builds, copies, evaluates and compares points held as weights between mesh nodes. A split vertex
 * owns its two ends, which may be splits too, so copying, reading and comparing walk down a tree
 * until they reach nodes and edges.
 */
#include "postgfx/vertex.h"

namespace tessara::postgfx {

Vertex Vertex::between(Vertex p, Vertex q, double t) {
    Vertex split(Kind::Split, -1, -1, t);
    split.ends_ = std::make_unique<std::array<Vertex, 2>>(std::array<Vertex, 2>{std::move(p), std::move(q)});
    return split;
}

Vertex::Vertex(const Vertex& other) : kind_(other.kind_), a_(other.a_), b_(other.b_), t_(other.t_) {
    if (other.ends_)
        ends_ = std::make_unique<std::array<Vertex, 2>>(*other.ends_);
}

Vertex& Vertex::operator=(const Vertex& other) {
    // The copy is complete before this vertex gives up its own ends, so a failed allocation leaves
    // it unchanged.
    if (this != &other)
        *this = Vertex(other);
    return *this;
}

Vertex::~Vertex() = default;

Xyz Vertex::position(const double* perNode3) const {
    const auto read = [perNode3](std::int32_t node) {
        // Widened before the index is used, so that 3 * node is not computed in 32 bits.
        const double* p = perNode3 + 3 * static_cast<std::ptrdiff_t>(node);
        return Xyz{p[0], p[1], p[2]};
    };
    Xyz p{};
    Xyz q{};
    switch (kind_) {
    case Kind::Node:
        return read(a_);
    case Kind::Edge:
        p = read(a_);
        q = read(b_);
        break;
    case Kind::Split:
        p = (*ends_)[0].position(perNode3);
        q = (*ends_)[1].position(perNode3);
        break;
    }
    // With ends at x = 2 and x = 6 and t_ = 0.25, x becomes 2 + 4 * 0.25 = 3.
    return {p[0] + (q[0] - p[0]) * t_, p[1] + (q[1] - p[1]) * t_, p[2] + (q[2] - p[2]) * t_};
}

double Vertex::value(const double* perNode) const {
    switch (kind_) {
    case Kind::Node:
        return perNode[a_];
    case Kind::Edge:
        return perNode[a_] + t_ * (perNode[b_] - perNode[a_]);
    case Kind::Split: {
        const double p = (*ends_)[0].value(perNode);
        return p + t_ * ((*ends_)[1].value(perNode) - p);
    }
    }
    return 0.0;
}

bool Vertex::operator==(const Vertex& other) const {
    // Compares the form and not the place: onEdge(1, 2, 0.25) and onEdge(2, 1, 0.75) are the same
    // spot, yet unequal.
    if (kind_ != other.kind_ || a_ != other.a_ || b_ != other.b_ || t_ != other.t_)
        return false;
    return kind_ != Kind::Split || *ends_ == *other.ends_;
}

} // namespace tessara::postgfx
