// Rating two triangles that share a side not yet made, and putting them in the place of two others.

#include "mesher/attributes/parameters.h"
#include "mesher/entities/mid_point.h"
#include "mesher/surface/swapper/face_swapper.h"

#include <algorithm>

namespace tessara::mesher {

namespace {

using Corners = std::array<MBE0*, 3>;

/// The sides of a triangle that may be made.
struct Sides {
    std::array<MBE1*, 3> edges{}; ///< edge i joins corners i and i + 1; null where there is none yet
    bool ambiguous = false;       ///< two corners are joined by more than one edge

    explicit Sides(const Corners& corners) {
        for (int i = 0; i < 3; ++i) {
            const auto found = findOrientedEdge(*corners[i], *corners[(i + 1) % 3]);
            // A failed lookup sets the flag, while a lookup that finds no edge leaves only a null,
            // so a null entry means a side still to be made only while ambiguous is false.
            ambiguous = ambiguous || !found;
            edges[i] = found ? found->edge : nullptr;
        }
    }
    bool lacksOnlyDiagonal() const { return !ambiguous && std::ranges::count(edges, nullptr) == 1; }
    // Valid only once lacksOnlyDiagonal() holds: with no null edge the result would be 3, past the
    // last side.
    int diagonal() const { return static_cast<int>(std::ranges::find(edges, nullptr) - edges.begin()); }
    bool areStraight() const {
        return std::ranges::all_of(edges, [](const MBE1* edge) { return !edge || edge->isStraight(); });
    }
};

double cornerQuality(const Corners& corners) {
    return triQuality(corners[0]->getPosition(), corners[1]->getPosition(), corners[2]->getPosition());
}

// Entry 3 + i is the middle of the side from corner i to corner i + 1. The side without an edge
// takes diagonalMiddle, so two triangles given the same point share one curved diagonal.
Tri6 sixPositions(const Corners& corners, const Point3& diagonalMiddle) {
    const Sides sides(corners);
    Tri6 positions;
    for (int i = 0; i < 3; ++i) {
        positions[i] = corners[i]->getPosition();
        positions[3 + i] = sides.edges[i] ? sides.edges[i]->getMidPoint() : diagonalMiddle;
    }
    return positions;
}

Vector3 midSideNormal(const Tri6& positions) {
    return (positions[4] - positions[3]).cross(positions[5] - positions[3]).normalized();
}

std::array<std::int32_t, 3> sortedIds(const Corners& corners) {
    std::array ids{corners[0]->getId(), corners[1]->getId(), corners[2]->getId()};
    std::ranges::sort(ids);
    return ids;
}

} // namespace

// A pair that must not be made is no failure: the status is Ok and the quality stays 0. Otherwise
// the quality is that of the worse triangle.
Status FaceSwapper::pairQuality(const CornersPair& pair, double& quality) {
    quality = 0.0;
    for (const Corners& corners : pair) {
        bool agree = false;
        TS_TRY(normalsAgree(corners, agree));
        if (!agree)
            return Status::Ok;
    }
    const Sides first(pair[0]);
    const Sides second(pair[1]);
    if (!first.lacksOnlyDiagonal() || !second.lacksOnlyDiagonal())
        return Status::Ok;

    // The missing diagonal counts as straight here, so only a bent existing side sends a planar
    // pair to the six-point measure.
    if (planar_ && first.areStraight() && second.areStraight())
        quality = std::min(cornerQuality(pair[0]), cornerQuality(pair[1]));
    else
        TS_TRY(curvedPairQuality(pair, quality));
    return Status::Ok;
}

Status FaceSwapper::curvedPairQuality(const CornersPair& pair, double& quality) const {
    const int diagonal = Sides(pair[0]).diagonal();
    MBPoint middle;
    // The remainder closes the ring: diagonal 2 joins corners 2 and 0. Both triangles must get
    // this one point, or they would not meet along the diagonal.
    TS_TRY(makeMidMBPointBetween(faceId_, *pair[0][diagonal], *pair[0][(diagonal + 1) % 3], middle));

    const Tri6 first = sixPositions(pair[0], middle.position());
    const Tri6 second = sixPositions(pair[1], middle.position());
    const bool isFolded = midSideNormal(first).dot(midSideNormal(second)) < cosAngleLimit_;
    quality = isFolded ? 0.0 : std::min(quadTriQuality(first), quadTriQuality(second));
    return Status::Ok;
}

Status FaceSwapper::swapImproves(const CornersPair& pair, const TrianglePair& old, bool& accept) {
    double quality = 0.0;
    TS_TRY(pairQuality(pair, quality));
    // The minimum must be exceeded, but a tie with the worse old triangle is enough: with old
    // qualities 0.3 and 0.6, a new 0.3 passes if the minimum is below 0.3.
    accept = quality > getMesherParameter(Parameter::MinTriangleQuality) &&
             quality >= std::min(old[0]->getQuality(), old[1]->getQuality());
    return Status::Ok;
}

Status FaceSwapper::replacePair(TrianglePair& triangles, CornersPair pair) {
    // Ids settle every order, so that the outcome does not depend on the side from which a pass met the pair.
    std::ranges::sort(triangles, ById{});
    // Rotating keeps the winding, which sorting would not: ids 7, 3, 5 become 3, 5, 7, and 7, 5, 3
    // become 3, 7, 5.
    for (Corners& corners : pair)
        std::ranges::rotate(corners, std::ranges::min_element(corners, ById{}));
    if (sortedIds(pair[1]) < sortedIds(pair[0]))
        std::swap(pair[0], pair[1]);

    // Must be read before the replacement, because the new triangles are looked up by this id and
    // the one after it.
    const std::int32_t firstId = MBE2::getNextId();
    TS_TRY(replace(triangles, pair));
    triangles = {MBE2::findById(firstId), MBE2::findById(firstId + 1)};
    return Status::Ok;
}

} // namespace tessara::mesher
