/*
 * Measures squared distances from points to a flat triangle by working in a frame whose z axis is
 * the triangle's normal. There the distance splits into a height and a part within the plane, and
 * the latter is zero when the foot of the point lies in the triangle. The frame is built once and
 * then serves every point of a batch.
 */
#include "mesher/surface/triangle_distance.h"

#include <algorithm>
#include <cmath>

namespace tessara::mesher {

namespace {

constexpr int kImpossibleCaseError = 9;

} // namespace

Status toFaceFrame(const std::array<Point3, 3>& corners, const Point3& origin, const Vector3& normal, FaceFrame& face) {
    TS_TRY(face.frame.fromAxis(origin, kAxisZ, normal));
    for (std::size_t i = 0; i < corners.size(); ++i)
        face.corners[i] = face.frame.toLocal(corners[i]);
    return Status::Ok;
}

Status pointTriangleDistance2(const Point3& local, const FaceFrame& face, TriangleDistance& distance) {
    const Point3 foot(local.x, local.y, 0.0);
    std::array<double, 3> areas{}; // of the foot with each side
    for (std::size_t i = 0; i < 3; ++i)
        areas[i] = (face.corners[i] - foot).cross(face.corners[(i + 1) % 3] - foot).z;

    // The height alone is the answer over the triangle; otherwise the in-plane part is added
    // below. A point 4 above the plane whose foot is 3 from the nearest side gets 16 + 9 = 25.
    distance = {local.z * local.z, onOneSide(areas)};
    if (distance.inside)
        return Status::Ok;

    // Beyond an obtuse corner the foot is outside two sides, and either may be the nearer.
    double inPlane = HUGE_VAL;
    for (std::size_t i = 0; i < 3; ++i)
        if (areas[i] <= 0.0)
            inPlane = std::min(inPlane, squaredDistPointSegment(foot, face.corners[i], face.corners[(i + 1) % 3]));
    if (inPlane == HUGE_VAL)
        return fail("MBE2", kImpossibleCaseError, " Should have not got here ");
    distance.squaredDistance += inPlane;
    return Status::Ok;
}

// squaredDistances needs room for as many values as there are points.
Status pointsTriangleDistance2(std::span<const Point3> points, const std::array<Point3, 3>& corners,
                               std::span<double> squaredDistances) {
    const auto& [a, b, c] = corners;
    FaceFrame face;
    TS_TRY(toFaceFrame(corners, a.centroid3(b, c), (b - a).cross(c - a), face));
    for (std::size_t i = 0; i < points.size(); ++i) {
        TriangleDistance distance;
        TS_TRY(pointTriangleDistance2(face.frame.toLocal(points[i]), face, distance));
        squaredDistances[i] = distance.squaredDistance;
    }
    return Status::Ok;
}

} // namespace tessara::mesher
