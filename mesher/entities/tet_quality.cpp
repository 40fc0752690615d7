/*
 * Scores a tetrahedron that need not be in the mesh yet, from its corners and the edges that
 * already join them. A candidate without curved edges goes to the straight measure. A curved one
 * must first pass a check of the three faces at corner 3, and is then scored with all ten nodes.
 * The caller can hand in the base, corners 0 to 2, so that it is computed once for many apexes.
 */
#include "mesher/entities/tet_quality.h"

#include "mesher/entities/mbe3.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

// Edges 0 to 2 are the sides of the base; those from 3 on run to corner 3.
constexpr int kFirstApexEdge = 3;

// Edge k joins corners k and k + 1, the last one leading back to the first, so that corners and
// mid-side points make a Tri6 in its order.
struct ApexFace {
    std::array<int, 3> corners;
    std::array<int, 3> edges;
};
constexpr std::array<ApexFace, 3> kApexFaces{{{{0, 1, 3}, {0, 4, 3}}, {{1, 2, 3}, {1, 5, 4}}, {{0, 2, 3}, {2, 5, 3}}}};

bool isCurved(const TetCandidate& tet, int edge) {
    if (!tet.midPoints[edge] || entityModes.linearEdges || (tet.straightBase && edge < kFirstApexEdge))
        return false;
    // A mid-side point for which no edge exists yet counts as curved, wherever it lies.
    return !tet.edges[edge] || !tet.edges[edge]->isFlaggedStraight();
}

Tet10 nodePositions(const TetCandidate& tet) {
    Tet10 positions;
    std::ranges::copy(tet.positions, positions.begin());
    for (int i = 0; i < 6; ++i) {
        const auto [a, b] = MBE3::kEdgeNodes[i];
        if (tet.midPoints[i])
            positions[4 + i] = *tet.midPoints[i];
        else
            positions[4 + i] = tet.edges[i] ? tet.edges[i]->getMidPoint() : positions[a].midpoint(positions[b]);
    }
    return positions;
}

double squaredApexEdgeSum(const TetCandidate& tet) {
    double sum = 0.0;
    for (int i = kFirstApexEdge; i < 6; ++i) {
        const auto [a, b] = MBE3::kEdgeNodes[i];
        const MBE1* edge = tet.edges[i];
        sum += edge ? edge->getLength() * edge->getLength() : tet.positions[a].squaredDistance(tet.positions[b]);
    }
    return sum;
}

/// A face that is straight, or in the mesh already, is taken on trust.
Status isValidFace(const TetCandidate& tet, const Tet10& p, const ApexFace& face, bool& valid) {
    valid = true;
    if (std::ranges::none_of(face.edges, [&](int edge) { return isCurved(tet, edge); }))
        return Status::Ok;
    const auto [a, b, c] = face.corners;
    MBE2* existing = nullptr;
    // The lookup needs all three nodes; without them `existing` stays null and the shape itself is
    // measured.
    if (tet.nodes[a] && tet.nodes[b] && tet.nodes[c])
        TS_TRY(findMBE2ByMBE0s(*tet.nodes[a], *tet.nodes[b], *tet.nodes[c], existing));
    const auto [ab, bc, ca] = face.edges;
    valid = existing || quadTriQuality({p[a], p[b], p[c], p[4 + ab], p[4 + bc], p[4 + ca]}) > 0.0;
    return Status::Ok;
}

} // namespace

TetCandidate::TetCandidate(const std::array<MBE0*, 4>& corners) {
    std::ranges::copy(corners, nodes.begin());
    std::ranges::transform(corners, positions.begin(), &MBE0::getPosition);
    findEdges();
}

TetCandidate::TetCandidate(const std::array<MBE0*, 3>& base, const Point3& apex) {
    std::ranges::copy(base, nodes.begin());
    std::ranges::transform(base, positions.begin(), &MBE0::getPosition);
    positions.back() = apex;
    findEdges();
}

void TetCandidate::findEdges() {
    for (int i = 0; i < 6; ++i) {
        const auto [a, b] = MBE3::kEdgeNodes[i];
        edges[i] = nodes[a] && nodes[b] ? nodes[a]->findMBE1To(*nodes[b]) : nullptr;
        midPoints[i] = edges[i] ? edges[i]->getMidPosition() : nullptr;
    }
}

Status tetQuality(TetQualityMode mode, const TetCandidate& candidate, const TetBase& base, double& quality) {
    const auto& [p0, p1, p2, p3] = candidate.positions;
    quality = 0.0;
    if (mode != TetQualityMode::Element) {
        quality = tetInradiusQuality(p0, p1, p2, p3);
        return Status::Ok;
    }
    if (std::ranges::none_of(std::array{0, 1, 2, 3, 4, 5}, [&](int edge) { return isCurved(candidate, edge); })) {
        // Coincident base points have a zero normal and so a zero offset. They go to
        // tetQualityLinear, which gives 0 where tetQualityOnBase could give minus infinity. For a
        // sound base whose plane passes through the origin the two agree.
        if (base.offset != 0.0)
            quality = tetQualityOnBase(p0, p1, p2, p3, base);
        else
            TS_TRY(tetQualityLinear(p0, p1, p2, p3, quality));
        return Status::Ok;
    }

    const Tet10 positions = nodePositions(candidate);
    for (const ApexFace& face : kApexFaces) {
        bool valid = false;
        TS_TRY(isValidFace(candidate, positions, face, valid));
        // A folded face is not an error: the call returns Ok with the quality of 0 set at the
        // start.
        if (!valid)
            return Status::Ok;
    }
    quality = quadTetQuality(positions, base.squaredEdgeSum + squaredApexEdgeSum(candidate));
    return Status::Ok;
}

Status tetQuality(TetQualityMode mode, const TetCandidate& candidate, double& quality) {
    const auto& p = candidate.positions;
    return tetQuality(mode, candidate, TetBase(p[0], p[1], p[2]), quality);
}

} // namespace tessara::mesher
