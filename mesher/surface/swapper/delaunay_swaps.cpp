// Edge swaps by the test of the empty circumcircle, spreading outward from each node in turn.

#include "mesher/surface/swapper/face_swapper.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

/// Of the squared radius. Four nodes on one circle, as on any rectangle, must not be swapped back and forth.
constexpr double kInsideMargin = 1e-6;

struct Circle {
    Point3 centre;
    double squaredRadius = 0.0;
};

/// Through the corners; of radius 0 when they are collinear.
Circle circumcircle(const MBE2& triangle) {
    const auto [p0, p1, p2] = triangle.getCornerPositions();
    const double a2 = p2.squaredDistance(p1);
    const double b2 = p2.squaredDistance(p0);
    const double c2 = p1.squaredDistance(p0);
    const double a = std::sqrt(a2);
    const double b = std::sqrt(b2);
    const double c = std::sqrt(c2);
    const double s = (a + b + c) / 2;
    const double squaredArea = s * (s - a) * (s - b) * (s - c); // Heron
    if (squaredArea <= 0.0)
        return {};

    // The barycentric weights sum to 1; measuring from a corner keeps the digits of a part far from the origin.
    const double g = (a2 + b2 + c2) / 2;
    const Vector3 toCentre = ((p1 - p0) * (b2 * (g - b2)) + (p2 - p0) * (c2 * (g - c2))) / (8 * squaredArea);
    return {p0 + toCentre, a2 * b2 * c2 / (16 * squaredArea)};
}

/// A triangle without area counts as holding every node.
bool insideCircumcircle(const MBE0& node, const MBE2& triangle) {
    const auto [centre, squaredRadius] = circumcircle(triangle);
    return squaredRadius == 0.0 ||
           (centre.squaredDistance(node.getPosition()) - squaredRadius) / squaredRadius < -kInsideMargin;
}

} // namespace

Status FaceSwapper::delaunaySwaps() {
    prepareFlags();
    for (MBE0* node : nodes_)
        if (!node->hasSwapperMark())
            TS_TRY(swapAround(*node));
    refresh();
    return Status::Ok;
}

/// Every swap gives the node a new neighbour, so the work comes to an end.
Status FaceSwapper::swapAround(MBE0& node) {
    SmallVector<std::int32_t, 32> farIds;
    const auto queueTrianglesBeyond = [&](std::span<MBE2* const> triangles) {
        for (const MBE2* triangle : triangles)
            if (liesOnFace(triangle))
                if (const MBE2* far = triangle->getNeighbourAfterMBE0(node); liesOnFace(far))
                    farIds.push_back(far->getId());
    };

    queueTrianglesBeyond(node.getMBE2List());
    for (std::size_t next = 0; next < farIds.size(); ++next) {
        MBE2* far = MBE2::findById(farIds[next]);
        if (!far || !insideCircumcircle(node, *far))
            continue;
        TrianglePair made{};
        TS_TRY(swapToward(node, *far, made));
        queueTrianglesBeyond(made);
    }
    return Status::Ok;
}

Status FaceSwapper::swapToward(MBE0& node, MBE2& far, TrianglePair& made) {
    MBE2* near = far.findNearMBE2WithMBE0(node);
    if (far.hasMBE0(node) || !liesOnFace(near))
        return Status::Ok;
    const MBE1& edge = *near->getOppositeMBE1(node);
    if (!mayGo(edge))
        return Status::Ok;

    CornersPair pair{far.getMBE0s(), far.getMBE0s()};
    std::ranges::replace(pair[0], edge.getMBE0(0), &node);
    std::ranges::replace(pair[1], edge.getMBE0(1), &node);
    TrianglePair triangles{near, &far};
    if (!facesToward(pair, meanNormal(triangles)))
        return Status::Ok;

    bool accept = false;
    TS_TRY(swapImproves(pair, triangles, accept));
    if (accept) {
        TS_TRY(replacePair(triangles, pair));
        made = triangles;
    }
    return Status::Ok;
}

} // namespace tessara::mesher
