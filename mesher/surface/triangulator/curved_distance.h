#pragma once

#include "mesher/foundation/distance.h"
#include "mesher/surface/triangulator/face_surface.h"

namespace tessara::mesher::triangulator {

/// The chord of a line on the surface.
struct Chord {
    Spot start;
    Spot end;

    Segment segment() const { return {start.position, end.position}; }
};

/// Whether two lines on the surface come close although their chords do not. Two lines that cross on a curved surface
/// can have chords that pass each other at a good distance; bisecting both toward their closest points finds it out.
class CurvedDistance {
public:
    /// `threshold2` is the squared distance that counts as close, `tolerance` that of the segment distance functions.
    CurvedDistance(const FaceSurface& face, double threshold2, double tolerance)
        : face_(face), threshold2_(threshold2), tolerance_(tolerance) {}

    /// The squared distance of the lines, refined from `approach`, that of their chords, only as far as it takes to
    /// compare it with the threshold. Nothing when the surface cannot be followed.
    std::optional<double> refineSideDistance(const Chord& side, const Chord& edge,
                                             const SegmentApproach& approach) const;

private:
    using Pieces = SmallVector<Chord, 2>;

    std::optional<Pieces> cut(const Chord& chord, const SegmentPlace& place) const;
    std::optional<double> measurePieces(const Chord& side, const Chord& edge, const SegmentApproach& approach,
                                        int depth) const;
    std::optional<double> refineSideDistanceStep(const Chord& side, const Chord& edge, double parentDistance2,
                                                 int depth) const;

    const FaceSurface& face_;
    double threshold2_;
    double tolerance_;
};

} // namespace tessara::mesher::triangulator
