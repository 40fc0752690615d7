#pragma once

// Distances between points and straight segments.
//
// For two segments with directions u and v, the tolerance is compared both with lengths (a segment that short is a
// point) and with |u x v|^2, a length to the fourth power (below it they are parallel). Segments within 1e-7 radians
// of each other are parallel whatever the tolerance, because |u x v|^2 is then mere rounding.

#include "mesher/foundation/vector3.h"

namespace tessara::mesher {

/// A segment with its derived values, worked out once for testing it against many others.
struct Segment {
    Point3 start;
    Point3 end;
    Vector3 direction; ///< end - start
    double squaredLength;

    Segment(const Point3& from, const Point3& to)
        : start(from), end(to), direction(to - from), squaredLength(direction.squaredLength()) {}
    double length() const { return std::sqrt(squaredLength); }
};

double squaredDistPointSegment(const Point3& p, const Point3& a, const Point3& b);
double squaredDistPointSegmentDir(const Point3& p, const Segment& segment);

struct PointOnSegment {
    Point3 point;
    bool inside; ///< The foot of the perpendicular lies on the segment, its ends included.
};
PointOnSegment closestPointOnSegment(const Point3& p, const Point3& a, const Point3& b);

struct ParallelDistance {
    double distance;
    bool overlap; ///< The segments overlap, or touch, along their common direction.
};
/// The distance from [a, b] to a segment [c, e] that is taken as parallel to it, at the offset of c.
ParallelDistance segmentPointDistance(const Point3& a, const Point3& b, const Point3& c, const Point3& e);

/// The closest points of the two lines are clamped to their segments each on its own, so this is exact when both lie
/// inside and an upper bound otherwise.
double squaredDistSegmentSegment(const Segment& first, const Segment& second, double tolerance);

enum class EndCode { Start = -1, Inside = 0, End = 1 };

struct SegmentPlace {
    Point3 point;
    EndCode code = EndCode::Inside;
    double parameter = 0; ///< Snapped to 0 or 1 within 1e-6.
};

struct SegmentApproach {
    double squaredDistance = 0;
    bool inside = false; ///< At least one place lies inside its segment; for parallel segments, they overlap.
    bool parallel = false;
    /// Both keep their defaults when the segments are parallel or one of them is a point.
    SegmentPlace first;
    SegmentPlace second;
};
/// As squaredDistSegmentSegment, with the places between which the distance is measured.
SegmentApproach closestPointsSegmentSegment(const Segment& first, const Segment& second, double tolerance);

struct SegmentPassing {
    bool inside = false; ///< The closest points of the two lines both lie on their segments, ends included.
    bool near = false;   ///< The first parameter found outside misses [0, 1] by less than 1e-10.
};
/// Parallel segments are neither inside nor near.
SegmentPassing segmentParamsInsideDir(const Segment& first, const Segment& second, double tolerance);
inline SegmentPassing segmentParamsInside(const Segment& first, const Point3& q0, const Point3& q1, double tolerance) {
    return segmentParamsInsideDir(first, {q0, q1}, tolerance);
}

} // namespace tessara::mesher
