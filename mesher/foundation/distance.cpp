/*
 * Measures distances between points and segments by finding parameters along the lines and
 * clamping them to the ends. For two segments, closestParameters solves for both parameters at
 * once, and an empty answer sends the callers to the parallel case, which works with heights along
 * the first segment. The segment functions differ in what they do with the parameters: one only
 * measures, one snaps them to the ends and reports the places, and one just asks whether they lie
 * within range.
 */
#include "mesher/foundation/distance.h"

#include "mesher/foundation/numeric.h"

#include <optional>

namespace tessara::mesher {
namespace {

/// Lines at a smaller squared sine are parallel, whatever the caller's tolerance: one meant for lengths says little of
/// the determinant, a fourth power of length, and lines that nearly agree would meet at parameters of rounding noise.
constexpr double kParallelSquaredSine = 1e-14;
// A share of the segment, not a length: on a segment 100 long it spans 1e-4.
constexpr double kSnapToEnd = 1e-6;
constexpr double kNearEnd = 1e-10;

/// The parameters of the closest points of the two lines; nothing when they are parallel.
std::optional<std::array<double, 2>> closestParameters(const Segment& first, const Segment& second, double tolerance) {
    const double uu = first.squaredLength;
    const double vv = second.squaredLength;
    const double uv = first.direction.dot(second.direction);
    // Equals |u x v|^2, that is uu * vv times the squared sine of the angle between the lines.
    const double determinant = uu * vv - uv * uv;
    // The second test includes equality, so a segment of no length, whose determinant is 0, never
    // reaches the division even with a tolerance of 0.
    if (determinant < tolerance || determinant <= kParallelSquaredSine * uu * vv)
        return std::nullopt;
    const Vector3 offset = first.start - second.start;
    const double alongFirst = -offset.dot(first.direction);
    const double alongSecond = offset.dot(second.direction);
    // Solves the two conditions that the connecting line is perpendicular to both directions. For
    // (0,0,0)-(2,0,0) and (1,-1,0)-(1,3,0), the determinant is 4 * 16 = 64 and the parameters are
    // 2 * 16 / 64 = 0.5 and 4 * 4 / 64 = 0.25, both giving (1,0,0).
    return std::array{(alongFirst * vv + alongSecond * uv) / determinant,
                      (alongFirst * uv + uu * alongSecond) / determinant};
}

Point3 clampedPoint(const Segment& segment, double parameter) {
    return parameter < 0 ? segment.start : parameter > 1 ? segment.end : segment.start + segment.direction * parameter;
}

// Parameters beyond an end snap as well: -3 becomes the start with 0, and 0.9999995 the end with
// 1. The stored end point is returned, free of rounding from the direction.
SegmentPlace snappedPlace(const Segment& segment, double parameter) {
    if (parameter <= kSnapToEnd)
        return {segment.start, EndCode::Start, 0};
    if (parameter < 1 - kSnapToEnd)
        return {segment.start + segment.direction * parameter, EndCode::Inside, parameter};
    return {segment.end, EndCode::End, 1};
}

/// The distance from a first segment so short that it counts as its start.
double squaredDistFromShortSegment(const Segment& first, const Segment& second, double tolerance) {
    return second.length() > tolerance ? squaredDistPointSegmentDir(first.start, second)
                                       : first.start.squaredDistance(second.start);
}

} // namespace

double squaredDistPointSegment(const Point3& p, const Point3& a, const Point3& b) {
    return squaredDistPointSegmentDir(p, {a, b});
}

double squaredDistPointSegmentDir(const Point3& p, const Segment& segment) {
    // A segment of no length is its start; its foot would be 0/0.
    if (segment.squaredLength == 0)
        return p.squaredDistance(segment.start);
    // For p = (3,4,0) and the segment (0,0,0)-(2,0,0), the parameter is 6 / 4 = 1.5, which clamps
    // to the end and gives 1 + 16 = 17.
    return p.squaredDistance(clampedPoint(segment, (p - segment.start).dot(segment.direction) / segment.squaredLength));
}

PointOnSegment closestPointOnSegment(const Point3& p, const Point3& a, const Point3& b) {
    const Segment segment(a, b);
    if (segment.squaredLength == 0)
        return {a, false};
    const double parameter = (p - a).dot(segment.direction) / segment.squaredLength;
    // The flag is judged on the parameter before clamping; afterwards a foot beyond an end would
    // look like one on it.
    return {clampedPoint(segment, parameter), parameter >= 0 && parameter <= 1};
}

ParallelDistance segmentPointDistance(const Point3& a, const Point3& b, const Point3& c, const Point3& e) {
    // Cylindrical coordinates about the axis from a to b.
    const Vector3 axis = (b - a).normalized();
    const double length = (b - a).dot(axis);
    const double heightOfC = (c - a).dot(axis);
    const double heightOfE = (e - a).dot(axis);
    // Only c is used for the radius, so the result holds only as far as e lies at the same offset
    // from the axis.
    const double radius = (c - a - axis * heightOfC).length();

    // The larger of the gap before a and the gap after b; a negative value means overlap. With
    // length 10 and heights 13 and 15 it is max(-15, 3) = 3, so a radius of 4 gives a distance of
    // 5. Heights 8 and 12 give -2, and the radius alone counts.
    const double gap = std::max(-std::max(heightOfC, heightOfE), std::min(heightOfC, heightOfE) - length);
    if (gap > 0)
        return {std::sqrt(square(gap) + square(radius)), false};
    return {radius, true};
}

double squaredDistSegmentSegment(const Segment& first, const Segment& second, double tolerance) {
    if (first.length() <= tolerance)
        return squaredDistFromShortSegment(first, second, tolerance);
    if (const auto parameters = closestParameters(first, second, tolerance))
        return clampedPoint(first, (*parameters)[0]).squaredDistance(clampedPoint(second, (*parameters)[1]));
    // A second segment of no length also arrives here; c and e then coincide, and the result is
    // the distance to that point.
    return square(segmentPointDistance(first.start, first.end, second.start, second.end).distance);
}

SegmentApproach closestPointsSegmentSegment(const Segment& first, const Segment& second, double tolerance) {
    SegmentApproach approach;
    if (first.length() <= tolerance) {
        approach.squaredDistance = squaredDistFromShortSegment(first, second, tolerance);
    } else if (second.length() <= tolerance) {
        approach.squaredDistance = squaredDistPointSegmentDir(second.end, first);
    } else if (const auto parameters = closestParameters(first, second, tolerance)) {
        approach.first = snappedPlace(first, (*parameters)[0]);
        approach.second = snappedPlace(second, (*parameters)[1]);
        approach.inside = approach.first.code == EndCode::Inside || approach.second.code == EndCode::Inside;
        // Measured after snapping, so it matches the reported points and may differ slightly from
        // squaredDistSegmentSegment.
        approach.squaredDistance = approach.first.point.squaredDistance(approach.second.point);
    } else {
        const ParallelDistance apart = segmentPointDistance(first.start, first.end, second.start, second.end);
        approach.parallel = true;
        approach.inside = apart.overlap;
        approach.squaredDistance = square(apart.distance);
    }
    return approach;
}

SegmentPassing segmentParamsInsideDir(const Segment& first, const Segment& second, double tolerance) {
    const auto parameters = closestParameters(first, second, tolerance);
    if (!parameters)
        return {};
    for (const double parameter : *parameters)
        if (const double beyond = std::max(-parameter, parameter - 1); !(beyond <= 0))
            return {.near = beyond < kNearEnd};
    return {.inside = true};
}

} // namespace tessara::mesher
