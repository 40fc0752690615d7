// Distances from points to a flat triangle.
#pragma once

#include "mesher/foundation/distance.h"
#include "mesher/foundation/status.h"
#include "mesher/geometry/coord_system.h"

#include <array>
#include <span>

namespace tessara::mesher {

/// A triangle in a frame whose z axis is its normal, worked out once for measuring many points.
struct FaceFrame {
    CoordSystem frame;
    std::array<Point3, 3> corners; ///< in the frame
};

struct TriangleDistance {
    double squaredDistance = 0.0;
    bool inside = false; ///< the point lies straight above or below the triangle, its sides included
};

/// Whether a point with these signed areas against the three sides lies in the triangle, whichever way that winds.
inline bool onOneSide(const std::array<double, 3>& areas) {
    return areas[0] * areas[1] >= 0.0 && areas[1] * areas[2] >= 0.0 && areas[0] * areas[2] >= 0.0;
}

/// Puts the frame at `origin`, a point of the triangle's plane, and the corners into it. Fails for a zero normal.
Status toFaceFrame(const std::array<Point3, 3>& corners, const Point3& origin, const Vector3& normal, FaceFrame& face);

/// `local` is the point in the triangle's frame: `face.frame.toLocal(point)`. Fails only for input that is no number.
Status pointTriangleDistance2(const Point3& local, const FaceFrame& face, TriangleDistance& distance);

/// The squared distance of each point from the triangle. Fails when the corners are collinear.
Status pointsTriangleDistance2(std::span<const Point3> points, const std::array<Point3, 3>& corners,
                               std::span<double> squaredDistances);

} // namespace tessara::mesher
