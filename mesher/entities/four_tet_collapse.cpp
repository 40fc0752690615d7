/*
 * Removes a node that exactly four tetrahedra enclose by putting one tetrahedron on its four
 * neighbours. The checks come first and the mesh changes only in the final replacement, so an
 * earlier return leaves it as it was. A node that does not qualify gives Ok just as a collapsed
 * one does. The list form repeats this by id.
 */
#include "mesher/entities/four_tet_collapse.h"

#include "mesher/entities/replacement.h"
#include "mesher/entities/tet_quality.h"

#include <algorithm>
#include <vector>

namespace tessara::mesher {

namespace {

constexpr int kEnclosingCount = 4;

/// Four tetrahedra on four edges leave no gap around the node.
bool isFreeInsideFourTets(const MBE0& node) {
    return node.tetCount() == kEnclosingCount && node.edgeCount() == kEnclosingCount && node.getPoint().isMovable() &&
           std::ranges::none_of(node.getMBE2List(), &MBE2::isOnModelFace);
}

/// The node's fourth neighbour lies on the same side of the opposite face of `tet` as the node itself.
TetCorners outerCorners(const MBE0& node, const MBE3& tet, int corner) {
    // The neighbour takes the node's place after the three face nodes. The last corner stays null
    // if `tet` holds every neighbour, which the caller must test.
    const auto [a, b, c] = MBE3::kFaceNodes[MBE3::kFaceOppositeNode[corner]];
    TetCorners corners{tet.getMBE0(a), tet.getMBE0(b), tet.getMBE0(c), nullptr};
    for (MBE0* neighbour : node.getNeighbourMBE0s())
        if (!tet.hasMBE0(*neighbour))
            corners.back() = neighbour;
    return corners;
}

Status failUnexpectedly() {
    return fail("MBE0", 1, " Should not have gotten here ");
}

} // namespace

Status collapseFourTetNode(MBE0& node, Topoid volume, TetQualityMode qualityMode, const LinkSets& links) {
    if (!isFreeInsideFourTets(node))
        return Status::Ok;
    const NearList<MBE3> tets = node.getMBE3List();
    if (tets.size() != kEnclosingCount) {
        reportErrorMsg("MBE0", 0, " Mismatch on the number of MBE3 for MBE0 ");
        return Status::Ok;
    }

    const MBE3& first = *tets.front();
    const auto corner = first.findMBE0(node);
    if (!corner)
        return failUnexpectedly();
    const TetCorners outer = outerCorners(node, first, *corner);
    if (!outer.back())
        return failUnexpectedly();

    TetCandidate candidate(outer);
    // The candidate's first three corners are this very face, so it decides whether the base is
    // straight.
    candidate.straightBase = first.getOppositeMBE2(node)->isStraightSided();
    double quality = 0.0;
    if (tetQuality(qualityMode, candidate, quality) != Status::Ok)
        return failUnexpectedly();
    // Ties collapse: against a worst of 0.3, a quality of 0.3 replaces the four and 0.29 does not.
    // Zero or less never does, however poor the four are.
    if (quality > 0.0 && quality >= summarizeMetrics(tets).worst)
        TS_TRY(replaceTets(tets, std::array<TetCorners, 1>{outer}, volume, links));
    return Status::Ok;
}

Status collapseFourTetNodes(const PointerList<MBE0>& nodes, Topoid volume, TetQualityMode qualityMode,
                            const LinkSets& links) {
    // Ids are taken before the first collapse because pointers may dangle afterwards. A node
    // listed twice may be gone by its second turn, and is then skipped.
    std::vector<std::int32_t> ids(static_cast<std::size_t>(nodes.size()));
    std::ranges::transform(nodes, ids.begin(), &MBE0::getId);
    for (const std::int32_t id : ids)
        if (MBE0* node = MBE0::findById(id))
            TS_TRY(collapseFourTetNode(*node, volume, qualityMode, links));
    return Status::Ok;
}

} // namespace tessara::mesher
