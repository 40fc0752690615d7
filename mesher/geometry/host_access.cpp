#include "mesher/geometry/host_access.h"

namespace tessara::mesher {

Point3 vertexPosition(const QelEntity& vertex) {
    return Point3(vertex.pointGeom()->position());
}

std::optional<EdgeEnds> edgeEnds(const QelEntity& edge) {
    const QelUse* first = edge.firstDownUse();
    const QelUse* second = first ? first->nextDown() : nullptr;
    if (!second || second->nextDown())
        return std::nullopt;
    const QelEntity& start = first->usedEntity();
    const QelEntity& end = second->usedEntity();
    if (start.dimension() != kVertexDimension || end.dimension() != kVertexDimension)
        return std::nullopt;
    return EdgeEnds{vertexPosition(start), vertexPosition(end)};
}

std::optional<bool> runsFromStartToEnd(const EdgeEnds& curve, const EdgeEnds& vertices, double tolerance) {
    const auto meet = [tolerance](const Point3& a, const Point3& b) { return a.distance(b) <= tolerance; };
    if (meet(curve.start, vertices.start) || meet(curve.end, vertices.end))
        return true;
    if (meet(curve.start, vertices.end) || meet(curve.end, vertices.start))
        return false;
    return std::nullopt;
}

Interval hostRange(const QelCurveGeom& curve) {
    const auto [t0, t1] = curve.range();
    return {t0, t1};
}

CurvePoint hostProject(const QelCurveGeom& curve, const Point3& target, double guess) {
    const auto [t, point] = curve.project(target.copyOut(), guess);
    return {t, Point3(point)};
}

UvRange hostRange(const QelSurfaceGeom& surface) {
    const QelSurfaceGeom::ParameterBox box = surface.parameterBox();
    return {{box.uMin, box.uMax}, {box.vMin, box.vMax}};
}

Point3 hostPoint(const QelSurfaceGeom& surface, Uv uv) {
    return Point3(surface.point(uv.u, uv.v));
}

Vector3 hostNormal(const QelSurfaceGeom& surface, Uv uv) {
    return Vector3(surface.normal(uv.u, uv.v));
}

SurfacePoint hostProject(const QelSurfaceGeom& surface, const Point3& target, Uv start) {
    const auto [uv, point] = surface.project(target.copyOut(), start);
    return {uv, Point3(point)};
}

} // namespace tessara::mesher
