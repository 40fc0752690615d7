// Clipping of one triangle by another in the xy plane; z is carried along.
#pragma once

#include "mesher/foundation/small_vector.h"
#include "mesher/foundation/vector3.h"

#include <array>
#include <optional>

namespace tessara::mesher {

using ClipPolygon = SmallVector<Point3, 10>;

/// False for a point on the line.
bool isLeftOfEdge(const Point3& point, const Point3& edgeStart, const Point3& edgeEnd);

/// The point of the line through `p` and `q` at which it crosses that through `r` and `s`; nothing for parallels.
std::optional<Point3> edgeIntersection(const Point3& p, const Point3& q, const Point3& r, const Point3& s);

/// The part of `subject` inside the counter-clockwise `window`, as a convex polygon that turns as `subject` does. Of
/// points that coincide within Parameter::PointTolerance only the last is kept.
ClipPolygon clipTriangle(const std::array<Point3, 3>& window, const std::array<Point3, 3>& subject);

} // namespace tessara::mesher
