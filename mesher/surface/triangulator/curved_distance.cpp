#include "mesher/surface/triangulator/curved_distance.h"

namespace tessara::mesher::triangulator {

namespace {

constexpr int kMaxDepth = 10;
/// A step that gains less than this part of the threshold has converged.
constexpr double kLeastGain = 0.1;

} // namespace

// The chord in two, joined at the surface point beside `place`; whole when the place is one of its ends.
std::optional<CurvedDistance::Pieces> CurvedDistance::cut(const Chord& chord, const SegmentPlace& place) const {
    if (place.code != EndCode::Inside)
        return Pieces{chord};
    const bool parametric = face_.canInterpolate(chord.start, chord.end);
    const auto found =
        face_.onSurface({place.point, interpolate(chord.start.uv, chord.end.uv, place.parameter), parametric});
    if (!found)
        return std::nullopt;
    const Spot joint{found->point, found->uv, parametric};
    return Pieces{{chord.start, joint}, {joint, chord.end}};
}

// The first distance between pieces that is within the threshold, or else the last one.
std::optional<double> CurvedDistance::measurePieces(const Chord& side, const Chord& edge,
                                                    const SegmentApproach& approach, int depth) const {
    const auto sidePieces = cut(side, approach.first);
    const auto edgePieces = cut(edge, approach.second);
    if (!sidePieces || !edgePieces)
        return std::nullopt;
    std::optional<double> distance2;
    for (const Chord& sidePiece : *sidePieces) {
        for (const Chord& edgePiece : *edgePieces) {
            distance2 = refineSideDistanceStep(sidePiece, edgePiece, approach.squaredDistance, depth + 1);
            if (!distance2 || *distance2 <= threshold2_)
                return distance2;
        }
    }
    return distance2;
}

std::optional<double> CurvedDistance::refineSideDistanceStep(const Chord& side, const Chord& edge,
                                                             double parentDistance2, int depth) const {
    const SegmentApproach approach = closestPointsSegmentSegment(side.segment(), edge.segment(), tolerance_);
    const double distance2 = approach.squaredDistance;
    if (depth > kMaxDepth)
        return distance2 <= threshold2_ ? 0.0 : distance2;
    const bool isClosingIn = distance2 >= threshold2_ && parentDistance2 - distance2 >= kLeastGain * threshold2_;
    if (!approach.inside || approach.parallel || !isClosingIn)
        return distance2;
    return measurePieces(side, edge, approach, depth);
}

std::optional<double> CurvedDistance::refineSideDistance(const Chord& side, const Chord& edge,
                                                         const SegmentApproach& approach) const {
    const auto refined = measurePieces(side, edge, approach, 0);
    return refined && *refined > threshold2_ ? approach.squaredDistance : refined;
}

} // namespace tessara::mesher::triangulator
