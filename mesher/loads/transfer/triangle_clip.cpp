/*
 * Cuts a triangle down to the part inside a window triangle by Sutherland-Hodgman clipping. Each
 * window edge in turn trims the polygon that the edge before it left, and near-coincident corners
 * are dropped at the end. Sides and crossings are judged by the z of cross products, so only x and
 * y decide them.
 */
#include "mesher/loads/transfer/triangle_clip.h"

#include "mesher/attributes/parameters.h"
#include "mesher/foundation/box.h"

namespace tessara::mesher {

namespace {

Box boxOf(const std::array<Point3, 3>& triangle) {
    return Box::fromPoints({triangle[0], triangle[1], triangle[2]});
}

ClipPolygon partLeftOf(const ClipPolygon& polygon, const Point3& start, const Point3& end) {
    ClipPolygon kept;
    if (polygon.empty())
        return kept;
    // Starting from the last point makes the closing edge the first one tested.
    Point3 previous = polygon.back();
    for (const Point3& point : polygon) {
        const bool inside = isLeftOfEdge(point, start, end);
        // The two ends lie on different sides, so the edge is cut. The crossing goes in before the
        // point, which keeps the order around the polygon.
        if (inside != isLeftOfEdge(previous, start, end))
            if (const std::optional<Point3> crossing = edgeIntersection(previous, point, start, end))
                kept.push_back(*crossing);
        if (inside)
            kept.push_back(point);
        previous = point;
    }
    return kept;
}

ClipPolygon withoutDuplicates(const ClipPolygon& polygon) {
    const double tolerance = getMesherParameter(Parameter::PointTolerance);
    ClipPolygon distinct;
    for (auto point = polygon.begin(); point != polygon.end(); ++point) {
        const auto coincides = [&](const Point3& later) { return point->squaredDistance(later) < tolerance; };
        // Only later points are compared, so two that coincide cannot remove each other.
        if (std::none_of(point + 1, polygon.end(), coincides))
            distinct.push_back(*point);
    }
    return distinct;
}

} // namespace

bool isLeftOfEdge(const Point3& point, const Point3& edgeStart, const Point3& edgeEnd) {
    return (edgeEnd - edgeStart).cross(point - edgeStart).z > 0.0;
}

std::optional<Point3> edgeIntersection(const Point3& p, const Point3& q, const Point3& r, const Point3& s) {
    const double turn = (q - p).cross(s - r).z;
    if (turn == 0.0)
        return std::nullopt;
    // With p (0, 0), q (4, 0), r (1, -1) and s (1, 1), turn is 8 and the other product 2, so the
    // crossing lies a quarter of the way along, at (1, 0).
    return p + (q - p) * ((s - r).cross(p - r).z / turn);
}

ClipPolygon clipTriangle(const std::array<Point3, 3>& window, const std::array<Point3, 3>& subject) {
    if (!boxOf(window).overlaps(boxOf(subject)))
        return {};
    ClipPolygon polygon(subject.begin(), subject.end());
    // The edges run from corner 2 to 0, 0 to 1 and 1 to 2. A polygon that has become empty stays
    // empty.
    for (std::size_t i = 0; i < 3; ++i)
        polygon = partLeftOf(polygon, window[(i + 2) % 3], window[i]);
    return withoutDuplicates(polygon);
}

} // namespace tessara::mesher
