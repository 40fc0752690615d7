// Removing an interior edge by filling the ring of its tetrahedra anew.

#include "mesher/attributes/parameters.h"
#include "mesher/entities/swap_fills.h"

#include <algorithm>
#include <optional>

namespace tessara::mesher {

namespace {

// A fill that cannot be summarized is an error, not a rejected fill. The number passed in tells
// which fill failed: 12 for the ring of three, 14 and 15 for the two diagonals of a ring of four.
Status rateFill(std::span<const TetCorners> fill, TetQualityMode mode, int errorNumber, QualitySummary& summary) {
    if (summarizeQuality(fill, mode, summary) != Status::Ok)
        return fail("MBE1", errorNumber, " Should not have gotten here ");
    return Status::Ok;
}

bool isWorthwhile(const QualitySummary& fill, const TetRing& ring) {
    return fill.mayReplace(summarizeMetrics(ring.tets), getMesherParameter(Parameter::QualityAcceptanceRatio));
}

Status anyFaceExists(std::initializer_list<FaceCorners> faces, bool& exists) {
    MBE2* face = nullptr;
    // Once a face is found the remaining lookups are skipped, so a later miss cannot overwrite the
    // hit.
    for (const auto& [a, b, c] : faces)
        if (!face)
            TS_TRY(findMBE2ByMBE0s(*a, *b, *c, face));
    exists = face != nullptr;
    return Status::Ok;
}

/// Four tetrahedra around one diagonal of a ring of four.
struct DiagonalFill {
    std::array<TetCorners, 4> tets;
    int errorNumber;
    std::optional<QualitySummary> quality{}; ///< nothing when the fill is ruled out
};

// Looks up the triangle of each tetrahedron's first three corners. One that exists already leaves
// `quality` empty, which rules the fill out without being an error.
Status rateDiagonal(DiagonalFill& fill, TetQualityMode mode) {
    for (const TetCorners& tet : fill.tets) {
        bool exists = false;
        TS_TRY(anyFaceExists({{tet[1], tet[2], tet[0]}}, exists));
        if (exists)
            return Status::Ok;
    }
    return rateFill(fill.tets, mode, fill.errorNumber, fill.quality.emplace());
}

} // namespace

Status MBE1::removeInteriorEdge(Topoid volume, TetQualityMode qualityMode, const LinkSets& links) {
    // Ok is returned even when nothing is changed. A closed ring has as many triangles as
    // tetrahedra, while an open fan has one more, so four tetrahedra with five triangles are
    // turned away here.
    if (isOnModelEdge() || isNearCrease() || faceCount() != tetCount() || (tetCount() != 3 && tetCount() != 4))
        return Status::Ok;
    // A model face with material on both sides does not open the ring, but it must stay.
    if (std::ranges::any_of(faces_, &MBE2::isOnModelFace))
        return Status::Ok;

    TetRing ring;
    TS_TRY(getTetRing(ring));
    if (ring.tets.size() == 3)
        TS_TRY(removeInThreeTetRing(ring, volume, qualityMode, links));
    else if (ring.tets.size() == 4)
        TS_TRY(removeInFourTetRing(ring, volume, qualityMode, links));
    return Status::Ok;
}

Status MBE1::removeInThreeTetRing(const TetRing& ring, Topoid volume, TetQualityMode qualityMode,
                                  const LinkSets& links) {
    const auto& r = ring.nodes;
    bool exists = false;
    // The two new tetrahedra would share this triangle, so one that is already there would be
    // doubled.
    TS_TRY(anyFaceExists({{r[0], r[1], r[2]}}, exists));
    if (exists || !piercesRingTriangle(*this, ring))
        return Status::Ok;

    const std::array<TetCorners, 2> fill = fillAcrossRing(*this, ring);
    QualitySummary quality;
    TS_TRY(rateFill(fill, qualityMode, 12, quality));
    if (isWorthwhile(quality, ring))
        TS_TRY(replaceTets(ring.tets, fill, volume, links));
    return Status::Ok;
}

Status MBE1::removeInFourTetRing(const TetRing& ring, Topoid volume, TetQualityMode qualityMode,
                                 const LinkSets& links) {
    MBE0 *const r0 = ring.nodes[0], *const r1 = ring.nodes[1], *const r2 = ring.nodes[2], *const r3 = ring.nodes[3];

    // A triangle across the ring is in the way of one diagonal and would be doubled by the other.
    bool blocked = false;
    // These are the four ways to take three of the ring's four nodes, so one test covers both
    // diagonals.
    TS_TRY(anyFaceExists({{r0, r1, r2}, {r1, r2, r3}, {r2, r3, r0}, {r3, r0, r1}}, blocked));
    if (blocked)
        return Status::Ok;

    DiagonalFill odd{fillAroundDiagonal(*this, ring, RingDiagonal::Odd), 14};
    DiagonalFill even{fillAroundDiagonal(*this, ring, RingDiagonal::Even), 15};
    TS_TRY(rateDiagonal(odd, qualityMode));
    TS_TRY(rateDiagonal(even, qualityMode));
    // The higher mean wins and a tie goes to `even`: means of 0.5 and 0.4 choose `odd`, 0.4 and
    // 0.4 choose `even`. When both are ruled out, `best` is `even` without a quality, and the next
    // test leaves the ring alone.
    const DiagonalFill& best = odd.quality && (!even.quality || odd.quality->mean > even.quality->mean) ? odd : even;
    if (best.quality && isWorthwhile(*best.quality, ring))
        TS_TRY(replaceTets(ring.tets, best.tets, volume, links));
    return Status::Ok;
}

} // namespace tessara::mesher
