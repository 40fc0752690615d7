/*
 * Decides on swaps by laying out the tetrahedra they would make and measuring these. A test for a
 * single swap first checks the counts, then that the new edge or triangle does not exist yet, and
 * last the quality against a limit; the variants differ in that limit. The tests for pairs view
 * the edge through `RingFromFace` and weigh the gain on what remains after both swaps. Searches
 * and measurements that fail are reported and count as a refusal.
 */
#include "mesher/volume/improve/swap_acceptance.h"

#include "mesher/attributes/parameters.h"
#include "mesher/entities/tet_quality.h"
#include "mesher/volume/improve/tet_measure.h"

#include <cmath>

namespace tessara::mesher {

namespace {

// The numbers under which a failure to measure is reported.
constexpr int kFaceSwapError = 1;
constexpr int kFirstRemovalError = 12;
constexpr int kSecondRemovalError = 13;
constexpr int kOddDiagonalError = 14;
constexpr int kEvenDiagonalError = 15;

double validityLimit() {
    return getMesherParameter(Parameter::MinTetShapeMeasure);
}

// Strictly greater: a quality equal to the limit fails. A tetrahedron that cannot be measured
// counts as failing too, so the swap is turned down.
bool qualityExceeds(const TetCorners& tet, TetQualityMode mode, double limit, int errorNumber) {
    double quality = 0.0;
    if (tetQuality(mode, TetCandidate(tet), quality) == Status::Ok)
        return quality > limit;
    reportErrorMsg("MBE1", errorNumber, " Should not have gotten here ");
    return false;
}

bool allQualitiesExceed(std::span<const TetCorners> tets, TetQualityMode mode, double limit, int errorNumber) {
    return std::ranges::all_of(tets, [&](const auto& tet) { return qualityExceeds(tet, mode, limit, errorNumber); });
}

bool isFaceAbsent(const MBE0* a, const MBE0* b, const MBE0* c) {
    MBE2* face = nullptr;
    // A failed search answers as if the triangle existed, which blocks the swap.
    if (findMBE2ByMBE0s(*a, *b, *c, face) == Status::Ok)
        return !face;
    reportError();
    return false;
}

/// False unless the edge may be swapped and has a closed ring of `count`.
bool findRing(const MBE1& edge, int count, TetRing& ring) {
    if (!isSwappable(edge, count))
        return false;
    if (edge.getTetRing(ring) == Status::Ok)
        return std::ssize(ring.tets) == count;
    reportError();
    return false;
}

/// Without the new edge none of the three new triangles can exist either.
bool faceSwapExceeds(const MBE2& face, TetQualityMode mode, double limit) {
    const auto [above, below] = face.getApexMBE0s();
    return !above->findMBE1To(*below) && allQualitiesExceed(fillThroughFace(face), mode, limit, kFaceSwapError);
}

bool edgeRemovalExceeds(const MBE1& edge, const TetRing& ring, TetQualityMode mode, double limit) {
    // The two new tetrahedra share the ring's triangle and take one end of the edge each, so the
    // edge must pass through that triangle for them to fill the same space.
    if (!piercesRingTriangle(edge, ring) || !isFaceAbsent(ring.nodes[0], ring.nodes[1], ring.nodes[2]))
        return false;
    const auto [first, second] = fillAcrossRing(edge, ring);
    return qualityExceeds(first, mode, limit, kFirstRemovalError) &&
           qualityExceeds(second, mode, limit, kSecondRemovalError);
}

bool edgeSwapExceeds(const MBE1& edge, const TetRing& ring, RingDiagonal diagonal, TetQualityMode mode, double limit) {
    // The even diagonal joins ring nodes 0 and 2, the odd one 1 and 3. If that edge exists
    // already, the swap is refused.
    const bool odd = diagonal == RingDiagonal::Odd;
    return !ring.nodes[odd ? 1 : 0]->findMBE1To(*ring.nodes[odd ? 3 : 2]) &&
           allQualitiesExceed(fillAroundDiagonal(edge, ring, diagonal), mode, limit,
                              odd ? kOddDiagonalError : kEvenDiagonalError);
}

/// An edge with four tetrahedra, as seen from one of its triangles. Its ring runs near, left, far, right.
struct RingFromFace {
    // `face` must contain the edge. With the ring p, q, r, s and r opposite the edge in `face`, i
    // is 2, so near is r, left is s, far is p and right is q.
    bool find(const MBE1& edge, const MBE2& face) {
        if (!findRing(edge, 4, ring))
            return false;
        const auto i = std::ranges::find(ring.nodes, face.getOppositeMBE0(edge)) - ring.nodes.begin();
        near = ring.nodes[i % 4];
        left = ring.nodes[(i + 1) % 4];
        far = ring.nodes[(i + 2) % 4];
        right = ring.nodes[(i + 3) % 4];
        ends = edge.getMBE0s();
        return true;
    }

    /// What the removal of the edge makes, once the first swap has joined left to right.
    std::array<TetCorners, 2> nearTets() const {
        // Both stand on the triangle (near, left, right) from opposite sides, so the second lists
        // it in reverse to keep the same orientation.
        return {{{near, left, right, ends[1]}, {right, left, near, ends[0]}}};
    }
    /// The tetrahedron on the triangle (left, right, far) toward that end.
    TetCorners farTet(int end) const {
        return end == 1 ? TetCorners{ends[1], left, right, far} : TetCorners{far, left, right, ends[0]};
    }
    /// The edge that a first swap may remove at that end.
    MBE1& farEdge(int end) const { return *ends[end]->findMBE1To(*far); }

    /// Whether `nearTets` and `others` beat the tetrahedra around the edge and those around `farEdge(end)`. At end 0
    /// any gain will do.
    bool improvesWith(std::span<const TetCorners> others, int end) const {
        const double factor = end == 0 ? 1.0 : kImprovementFactor;
        // The lower of the two marks counts: with worst metrics 4 around the edge and 3 around the
        // far edge, end 1 gives min(4.004, 3.003) = 3.003.
        const double limit =
            std::min(measureToBeat(ring.tets, factor), measureToBeat(farEdge(end).getMBE3List(), factor));
        return allMeasuresExceed(nearTets(), limit) && allMeasuresExceed(others, limit);
    }

    TetRing ring;
    std::array<MBE0*, 2> ends{};
    MBE0* near = nullptr;
    MBE0* left = nullptr;
    MBE0* far = nullptr;
    MBE0* right = nullptr;
};

} // namespace

bool faceSwapImproves(const MBE2& face, TetQualityMode mode) {
    return isSwappable(face) && faceSwapExceeds(face, mode, measureToBeat(face.getMBE3s(), kImprovementFactor));
}

bool faceSwapValid(const MBE2& face, TetQualityMode mode) {
    return isSwappable(face) && faceSwapExceeds(face, mode, validityLimit());
}

bool edgeRemovalImproves(const MBE1& edge, TetQualityMode mode) {
    TetRing ring;
    return findRing(edge, 3, ring) &&
           edgeRemovalExceeds(edge, ring, mode, measureToBeat(ring.tets, kImprovementFactor));
}

bool edgeRemovalValid(const MBE1& edge, TetQualityMode mode) {
    TetRing ring;
    return findRing(edge, 3, ring) && edgeRemovalExceeds(edge, ring, mode, validityLimit());
}

bool edgeSwap44Improves(const MBE1& edge, TetQualityMode mode) {
    TetRing ring;
    if (!findRing(edge, 4, ring))
        return false;
    const double limit = measureToBeat(ring.tets, kImprovementFactor);
    return edgeSwapExceeds(edge, ring, RingDiagonal::Odd, mode, limit) ||
           edgeSwapExceeds(edge, ring, RingDiagonal::Even, mode, limit);
}

bool edgeSwap44Valid(const MBE1& edge, TetQualityMode mode, const MBE0& diagonalNode) {
    TetRing ring;
    return findRing(edge, 4, ring) &&
           edgeSwapExceeds(edge, ring, diagonalThrough(ring, diagonalNode), mode, validityLimit());
}

MBE0* delaunayEdgeSwap44Valid(const MBE1& edge, TetQualityMode mode) {
    TetRing ring;
    if (!findRing(edge, 4, ring))
        return nullptr;
    // The comparison is strict, so the limit is lowered by one step of a double to let a quality
    // equal to it pass.
    const double justBelowLimit = std::nextafter(validityLimit(), -HUGE_VAL);
    // `diagonalThrough` turns node 0 back into the even diagonal and node 1 into the odd one, so
    // the result can go straight to `swapEdge44`.
    if (edgeSwapExceeds(edge, ring, RingDiagonal::Even, mode, justBelowLimit))
        return ring.nodes[0];
    return edgeSwapExceeds(edge, ring, RingDiagonal::Odd, mode, justBelowLimit) ? ring.nodes[1] : nullptr;
}

MBE2* faceSwapThenRemovalImproves(const MBE1& edge, const MBE2& face, TetQualityMode mode) {
    RingFromFace view;
    if (!view.find(edge, face))
        return nullptr;
    // The swap of this triangle yields three tetrahedra around left-right: the two `farTet`s and
    // one on both ends of the edge. The removal consumes that last one, so only four tetrahedra
    // have to beat the limit.
    MBE2* farFace = *std::ranges::find_if(edge.getMBE2List(), [&](const MBE2* f) { return f->hasMBE0(*view.far); });
    const double limit = measureToBeat(view.ring.tets, kImprovementFactor);
    const bool improves = allMeasuresExceed(view.nearTets(), limit) &&
                          allMeasuresExceed(std::array{view.farTet(1), view.farTet(0)}, limit) &&
                          faceSwapValid(*farFace, mode);
    return improves ? farFace : nullptr;
}

MBE1* doubleRemovalImproves(const MBE1& edge, const MBE2& face, TetQualityMode mode) {
    RingFromFace view;
    if (!view.find(edge, face))
        return nullptr;
    // The first removal turns the three tetrahedra around the far edge into `farTet(1 - end)` and
    // one on both ends of the edge, which the second removal consumes; five old tetrahedra become
    // three. Left and right are joined already, so the triangle (near, left, right) has to be
    // looked up here, while the other pairs rely on that edge being absent.
    for (const int end : {0, 1})
        if (edgeRemovalValid(view.farEdge(end), mode) && isFaceAbsent(view.near, view.left, view.right) &&
            view.improvesWith(std::array<TetCorners, 1>{view.farTet(1 - end)}, end))
            return &view.farEdge(end);
    return nullptr;
}

std::optional<EdgeSwap44> edgeSwapThenRemovalImproves(const MBE1& edge, const MBE2& face, TetQualityMode mode) {
    RingFromFace view;
    if (!view.find(edge, face))
        return std::nullopt;
    for (const int end : {0, 1}) {
        MBE1& first = view.farEdge(end);
        TetRing ring;
        // The far edge needs four tetrahedra of its own here. Its diagonal through right ends at
        // left, which gives the edge that `nearTets` counts on.
        if (!edgeSwap44Valid(first, mode, *view.right) || !findRing(first, 4, ring))
            continue;
        // The swap leaves its tetrahedra for good, but for the one on both ends of the edge.
        SmallVector<TetCorners, 4> lasting;
        for (const TetCorners& tet : fillAroundDiagonal(first, ring, diagonalThrough(ring, *view.right)))
            if (std::ranges::count(tet, view.ends[0]) + std::ranges::count(tet, view.ends[1]) < 2)
                lasting.push_back(tet);
        if (view.improvesWith(lasting, end))
            return EdgeSwap44{&first, view.right};
    }
    return std::nullopt;
}

} // namespace tessara::mesher
