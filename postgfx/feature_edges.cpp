#include "postgfx/feature_edges.h"

#include "postgfx/exterior_faces.h"
#include "postgfx/plane_math.h"
#include "postgfx/post_model.h"

#include <unordered_map>

namespace tessara::postgfx {
namespace {

/// What marks a node as lying on a crease: the normal of the first face met there, and whether a later face was
/// turned against it by more than the sharp angle.
struct NodeMark {
    bool seen = false;
    bool sharp = false;
    Xyz firstNormal{};
};

/// The normal of a face along one of its edges: the mean of the normals of its two flat sub-triangles on that edge.
/// On a flat face it is the face's normal; on a curved face it is the normal where the face meets its neighbour,
/// whereas the face's own normal is taken at its first corner, wherever that lies.
Xyz normalAlongEdge(const std::vector<Xyz>& p, std::size_t edge) {
    Xyz sum{};
    for (const std::size_t s : {edge, (edge + 1) % kFaceCornerCount}) {
        const auto& corners = kFaceSubTriangles[s];
        const Xyz& p0 = p[static_cast<std::size_t>(corners[0])];
        const Xyz n = unitOrZero(cross(minus(p[static_cast<std::size_t>(corners[1])], p0),
                                       minus(p[static_cast<std::size_t>(corners[2])], p0)));
        sum = {sum[0] + n[0], sum[1] + n[1], sum[2] + n[2]};
    }
    return unitOrZero(sum);
}

std::uint64_t edgeKey(std::int32_t a, std::int32_t b) {
    const auto lo = static_cast<std::uint32_t>(std::min(a, b));
    const auto hi = static_cast<std::uint32_t>(std::max(a, b));
    return (static_cast<std::uint64_t>(lo) << 32) | hi;
}

} // namespace

void FeatureEdgeDisplay::build() {
    ExteriorFaceDisplay* exterior = model_.exteriorFaces();
    if (!exterior || !model_.coordinates())
        return;
    PolygonList& faces = exterior->faces();
    // A zero normal has not been computed yet.
    for (const auto& face : faces)
        if (isZero(face->normal()))
            face->computeNormal(model_);

    std::vector<NodeMark> marks(static_cast<std::size_t>(model_.nodeCount()));
    for (const auto& face : faces) {
        if (!face->isFace())
            continue;
        const auto nodes = model_.faceNodes(face->element(), face->face());
        for (int c = 0; c < kFaceNodeCount; c += 2) {
            NodeMark& mark = marks[static_cast<std::size_t>(nodes[static_cast<std::size_t>(c)])];
            if (!mark.seen) {
                mark.seen = true;
                mark.firstNormal = face->normal();
                continue;
            }
            const double c0 = dot(mark.firstNormal, face->normal());
            if (c0 > -1.0 && c0 < kSharpCosine)
                mark.sharp = true;
        }
    }

    // Each face edge between two sharp nodes waits for the other face along it; the two are compared where they
    // meet.
    std::unordered_map<std::uint64_t, Xyz> waiting;
    const double* coordinates = model_.coordinates();
    for (const auto& face : faces) {
        if (!face->isFace())
            continue;
        const auto nodes = model_.faceNodes(face->element(), face->face());
        const std::vector<Xyz> positions = face->positions(model_, coordinates);
        for (std::size_t k = 0; k < kFaceEdges.size(); ++k) {
            const auto& edge = kFaceEdges[k];
            const std::int32_t first = nodes[static_cast<std::size_t>(edge[0])];
            const std::int32_t middle = nodes[static_cast<std::size_t>(edge[1])];
            const std::int32_t last = nodes[static_cast<std::size_t>(edge[2])];
            if (!marks[static_cast<std::size_t>(first)].sharp || !marks[static_cast<std::size_t>(last)].sharp)
                continue;
            const Xyz normal = normalAlongEdge(positions, k);
            const auto [other, isNew] = waiting.try_emplace(edgeKey(first, last), normal);
            if (isNew || dot(other->second, normal) > kSharpCosine)
                continue;
            segments_.push_front(Segment{{Vertex::atNode(first), Vertex::atNode(middle)}});
            segments_.push_front(Segment{{Vertex::atNode(middle), Vertex::atNode(last)}});
        }
    }
}

void FeatureEdgeDisplay::rebuild() {
    if (!model_.coordinates() || !model_.exteriorFaces())
        return;
    segments_.clear();
    build();
}

void FeatureEdgeDisplay::drawDisplay(PostRenderer& renderer, std::int32_t /*mode*/, const double* offset) {
    const double* coordinates = model_.coordinates();
    for (const Segment& segment : segments_) {
        Xyz from = segment.ends[0].position(coordinates);
        Xyz to = segment.ends[1].position(coordinates);
        if (offset)
            for (std::size_t k = 0; k < 3; ++k) {
                from[k] += offset[k];
                to[k] += offset[k];
            }
        renderer.drawSegment(from, to);
    }
}

} // namespace tessara::postgfx
