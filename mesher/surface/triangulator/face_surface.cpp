/*
 * Relates mesh points to the surface of one face. A point is classified on the face first, which
 * yields its parameters; from these come its normal and whether it is singular or on a crease. A
 * known plane normal short-cuts all of this for corners. While the object lives, it also keeps a
 * creased NURBS surface in a different search mode.
 */
#include "mesher/surface/triangulator/face_surface.h"

#include <cmath>

namespace tessara::mesher::triangulator {

namespace {

// An unbounded range has no span to scale by, so the bare 1e-6 serves; a span of 200 gives 2e-4.
double toleranceOf(const Interval& range) {
    constexpr double kRelativeTolerance = 1e-6;
    return std::isfinite(range.span()) ? range.span() * kRelativeTolerance : kRelativeTolerance;
}

bool isClearOfEnds(double t, const Interval& range, double tolerance) {
    return std::abs(t - range.min) > tolerance && std::abs(t - range.max) > tolerance;
}

} // namespace

// The members are initialised in the order of the header, and later ones read earlier ones:
// `nurbs` and `range` need `surface`, and `planarMode` needs both flags before it.
FaceSurface::FaceSurface(const MeshAttData& face, std::optional<Vector3> normal)
    : attribute(face), faceId(face.id()), surface(*face.surface()), nurbs(dynamic_cast<const NurbsSurf*>(&surface)),
      range(surface.parameterRange()), planeNormal(normal),
      planeSurface(normal || surface.surfaceKind() == SurfaceKind::Plane),
      relaxedAngles(!normal && face.isBoundaryChanged()), planarMode(planeSurface && !relaxedAngles),
      simpleNurbs(nurbs && nurbs->isSimple()), uTolerance_(toleranceOf(range.u)), vTolerance_(toleranceOf(range.v)) {
    // A local search stalls at a crease.
    if (hasCreases())
        nurbs->setFullSearchFirst(true);
}

// The mode is kept on the surface itself, not in this object. A copy that died early would switch
// it off for the one still in use.
FaceSurface::~FaceSurface() {
    if (nurbs)
        nurbs->setFullSearchFirst(false);
}

bool FaceSurface::hasCreases() const {
    return nurbs && !(nurbs->getUCreaseList().empty() && nurbs->getVCreaseList().empty());
}

bool FaceSurface::staysInBoundaryBox() const {
    const SurfaceKind kind = surface.surfaceKind();
    return kind == SurfaceKind::Plane || kind == SurfaceKind::Cylinder || kind == SurfaceKind::Cone;
}

bool FaceSurface::isInterior(const Uv& uv) const {
    return isClearOfEnds(uv.u, range.u, uTolerance_) && isClearOfEnds(uv.v, range.v, vTolerance_);
}

Status FaceSurface::classify(MBPoint& point, GeomPoint*& record) const {
    Classification found;
    TS_TRY(point.classifyOn(faceId, found));
    record = found.record;
    return Status::Ok;
}

Status FaceSurface::spotOf(MBPoint& point, Spot& spot) const {
    GeomPoint* record = nullptr;
    TS_TRY(classify(point, record));
    spot = {point.position(), record->getUV(), record->isOnGeometry()};
    return Status::Ok;
}

Status FaceSurface::readCorner(MBPoint& point, Corner& corner) const {
    corner = {};
    corner.position = point.position();
    if (planeNormal) {
        corner.normal = *planeNormal;
        return Status::Ok;
    }
    TS_TRY(spotOf(point, corner));
    // The record is there because `spotOf` has just classified the point; this line must stay
    // behind it.
    const GeomPoint& record = *point.findGeomPoint(faceId);
    corner.singular = record.isVertexOrSingular();
    // Both tests are needed: the point may be near a crease of a neighbour face, while the record
    // speaks for this face.
    corner.onCrease = point.isNearCrease() && record.getCreaseDirection() != CreaseDirection::None;
    if (!corner.singular) {
        Point3 unused;
        TS_TRY(surface.evaluateNormal(corner.uv, unused, corner.normal));
        corner.normal.normalize();
    }
    return Status::Ok;
}

Status FaceSurface::cornerAt(MBE0& node, Corner& corner) const {
    TS_TRY(readCorner(node.getPoint(), corner));
    // Set last, since `readCorner` clears the whole corner.
    corner.node = &node;
    return Status::Ok;
}

Status FaceSurface::normalAtPoint(MBPoint& point, Corner& corner) const {
    TS_TRY(readCorner(point, corner));
    return corner.singular || corner.normal.squaredLength() > 0.0 ? Status::Ok : fail();
}

Status FaceSurface::apexAt(MBE0& node, Corner& corner) const {
    TS_TRY(normalAtPoint(node.getPoint(), corner));
    corner.node = &node;
    return Status::Ok;
}

std::optional<Vector3> FaceSurface::normalAt(const Uv& uv) const {
    Point3 point;
    Vector3 normal;
    if (surface.evaluateNormal(uv, point, normal) != Status::Ok || !normal.normalize())
        return std::nullopt;
    return normal;
}

std::optional<SurfacePoint> FaceSurface::onSurface(const Spot& near) const {
    // Starts with the given parameters because `evaluate` fills in the point alone, whereas
    // `project` is handed the whole result.
    SurfacePoint found{near.uv, {}};
    const Status status =
        near.parametric ? surface.evaluate(near.uv, found.point) : surface.project(near.uv, near.position, found);
    return status == Status::Ok ? std::optional(found) : std::nullopt;
}

} // namespace tessara::mesher::triangulator
