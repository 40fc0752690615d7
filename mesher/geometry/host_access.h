// The host's geometry in the mesher's own value types.
#pragma once

#include "interfaces/host_model.h"
#include "mesher/geometry/parameters.h"

#include <optional>

namespace tessara::mesher {

/// An end of a curve counts as lying on a vertex within this fraction of the curve's length.
inline constexpr double kVertexGapPerLength = 0.05;

struct EdgeEnds {
    Point3 start;
    Point3 end;
};

Point3 vertexPosition(const QelEntity& vertex);

/// Nothing unless the edge's boundary is exactly two vertices.
std::optional<EdgeEnds> edgeEnds(const QelEntity& edge);

/// Whether a curve runs from the start vertex to the end vertex or the other way; nothing when neither of its ends lies
/// within `tolerance` of a vertex.
std::optional<bool> runsFromStartToEnd(const EdgeEnds& curve, const EdgeEnds& vertices, double tolerance);

Interval hostRange(const QelCurveGeom& curve);
CurvePoint hostProject(const QelCurveGeom& curve, const Point3& target, double guess);

UvRange hostRange(const QelSurfaceGeom& surface);
Point3 hostPoint(const QelSurfaceGeom& surface, Uv uv);
/// The normal of the surface, not of the face.
Vector3 hostNormal(const QelSurfaceGeom& surface, Uv uv);
SurfacePoint hostProject(const QelSurfaceGeom& surface, const Point3& target, Uv start);

} // namespace tessara::mesher
