#pragma once

// Clipping polygons and segments against a plane (by the heights of the plane's frame) or against a value level.

#include "postgfx/level_sets.h"
#include "postgfx/polygon.h"

#include <memory>
#include <span>
#include <vector>

namespace tessara::postgfx {

class PostModel;

/// Where a polygon lies against a plane, by the signed heights of its corners.
enum class PlaneSide {
    /// Nothing of it lies above.
    Kept = 0,
    /// It lies above: on the side the normal points to.
    Removed = 1,
    Crossing = 2,
};

PlaneSide sideOfPlane(std::span<const double> heights);

/// The part at or below the plane whose frame coordinates are given for every node. It keeps the source and the
/// normal; it may have fewer than three corners.
std::unique_ptr<PostPolygon> clipByPlane(const PostModel& model, const PostPolygon& polygon,
                                         const std::vector<double>& frameCoordinates);

/// The part whose value is at or above the level (`keepAbove`), else at or below it; null when fewer than three
/// corners are left. A corner on the level counts as kept only when the corner before it was, so the walk passes
/// through it once.
std::unique_ptr<PostPolygon> clipByLevel(const PostModel& model, const PostPolygon& polygon, const double* values,
                                         double level, bool keepAbove);

/// The part whose value lies within [low, high]: null when none, a copy when all of it does.
std::unique_ptr<PostPolygon> clipToBand(const PostModel& model, const PostPolygon& polygon, const double* values,
                                        double low, double high);

/// Drops what lies above the plane from every polygon of the list. A polygon partly above is replaced by its clipped
/// part, put at the front.
void clipPolygonsByPlane(const PostModel& model, PolygonList& polygons, const std::vector<double>& frameCoordinates);

/// The same for segments; a segment partly above is replaced by its part below, from the plane on.
void clipSegmentsByPlane(SegmentList& segments, const std::vector<double>& frameCoordinates);

} // namespace tessara::postgfx
