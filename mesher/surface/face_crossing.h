// Whether a straight segment pierces any of a list of triangles: the guard before a new edge, point or swap.
#pragma once

#include "mesher/entities/mbe2.h"

#include <array>

namespace tessara::mesher {

/// Parts of a segment in which to look for a crossing: one within a millionth of an end is "at the end".
inline constexpr Interval kWindowWithEnds{-1e-6, 1.0 + 1e-6};
inline constexpr Interval kWindowWithoutEnds{1e-6, 1.0 - 1e-6};

/// The four flat triangles that stand for a curved one, as indexes into a `Tri6`. All wind as the whole does.
inline constexpr std::array<std::array<std::size_t, 3>, 4> kSubTriangles{{{0, 3, 5}, {3, 1, 4}, {5, 4, 2}, {3, 4, 5}}};

/// A triangle that has one of these is not tested. Each may be null.
struct CrossingSkip {
    const MBE0* node1 = nullptr;
    const MBE0* node2 = nullptr;
    const MBE1* edge = nullptr;
};

struct FaceCrossing {
    bool crossed = false;
    /// The first triangle of the list that is crossed. Null, even with `crossed`, when the segment runs parallel to a
    /// triangle and one of its ends touches that.
    MBE2* face = nullptr;
    /// Where: 0 at the end `b`, 1 at the end `a`. 0 without a `face`.
    double t = 0.0;
};

/// Seeks a crossing of the segment from `b` to `a` whose `t` lies in `window`. An end touches a parallel triangle when
/// it is nearer to it than a tenth of `tolerance` times the length of the segment. A segment that passes exactly
/// through a side of a triangle, or of a sub-triangle, need not count as crossing.
Status findCrossedFace(const CrossingSkip& skip, const Point3& a, const Point3& b, const PointerList<MBE2>& faces,
                       double tolerance, Interval window, FaceCrossing& crossing);

/// Crossings at the ends of the segment count.
Status findCrossedFaceTolerant(const CrossingSkip& skip, const Point3& a, const Point3& b,
                               const PointerList<MBE2>& faces, double tolerance, FaceCrossing& crossing);

/// Crossings at the ends of the segment do not count.
Status findCrossedFaceStrict(const MBE0* skipNode, const Point3& a, const Point3& b, const PointerList<MBE2>& faces,
                             double tolerance, FaceCrossing& crossing);

/// The middle of a side from `end1` to `end2`: `given`, else the mid-side point of `edge`, else that of the chord.
inline Point3 edgeMidPoint(const Point3& end1, const Point3& end2, const MBE1* edge, const Point3* given = nullptr) {
    const Point3* known = given ? given : edge ? edge->getMidPosition() : nullptr;
    return known ? *known : end1.midpoint(end2);
}

} // namespace tessara::mesher
