#pragma once

#include "mesher/geometry/analytic_surface.h"

namespace tessara::mesher {

class PlaneData : public GeomDataInterface {
public:
    virtual Point3 origin() const = 0;
    /// The unit normal on the face's side.
    virtual Vector3 normal() const = 0;
};

/// A plane; u and v are lengths along the x and y axes of its frame. Normals have unit length.
class PlaneSurf final : public AnalyticSurface, public PlaneData {
public:
    PlaneSurf() : AnalyticSurface(ClassId::PlaneSurf) {}

    /// A set-up that fails leaves the plane as it was.
    Status setFrame(const Point3& origin, const Vector3& normal);
    Status set(const Point3& point, const Vector3& normal);
    /// The normal points from `origin` to `onNormal`.
    Status setFromPoints(const Point3& origin, const Point3& onNormal);
    bool defineFromPoints(const Point3& origin, const Point3& onNormal);
    bool define(const Point3& point, const Vector3& normal);

    Status init(const QelEntity& face) override;
    using AnalyticSurface::evaluate;
    using AnalyticSurface::normal;
    using AnalyticSurface::project;
    Status evaluate(Uv uv, Point3& point) const override;
    Status evaluateNormal(Uv uv, Point3& point, Vector3& normal) const override;
    Status project(Uv start, const Point3& target, SurfacePoint& nearest) const override;
    UvRange parameterRange() const override;
    SurfaceKind surfaceKind() const override { return SurfaceKind::Plane; }
    bool isClosed() const override { return false; }
    GeomType geomType() const override { return GeomType::Plane; }
    std::unique_ptr<Surface> clone() const override { return std::make_unique<PlaneSurf>(*this); }

    bool save(TSArchive& archive) const override;
    bool restore(TSArchive& archive, int version) override;
    int list(PrintFunction print) const override { return print("PlaneSurf::list\n"); }

    Point3 origin() const override { return frame_.origin(); }
    Vector3 normal() const override { return oriented(frame_.zAxis()); }
};

} // namespace tessara::mesher
