#pragma once

#include "mesher/geometry/analytic_surface.h"

namespace tessara::mesher {

class SphereData : public GeomDataInterface {
public:
    virtual Point3 centre() const = 0;
    virtual double radius() const = 0;
};

/// A sphere; u is the longitude about the global z direction and v the latitude, in radians. The natural normal points
/// outward and has the length of the radius.
class SphSurf final : public AnalyticSurface, public SphereData {
public:
    SphSurf() : AnalyticSurface(ClassId::SphSurf) {}

    Status setUp(const Point3& centre, double radius, bool sense);
    bool define(const Point3& centre, double radius, bool sense);

    Status init(const QelEntity& face) override;
    using AnalyticSurface::evaluate;
    using AnalyticSurface::project;
    Status evaluate(Uv uv, Point3& point) const override;
    Status evaluateNormal(Uv uv, Point3& point, Vector3& normal) const override;
    /// The centre itself goes to (0, 0).
    Status project(Uv start, const Point3& target, SurfacePoint& nearest) const override;
    UvRange parameterRange() const override;
    SurfaceKind surfaceKind() const override { return SurfaceKind::Sphere; }
    bool isClosed() const override { return true; }
    GeomType geomType() const override { return GeomType::Sphere; }
    std::unique_ptr<Surface> clone() const override { return std::make_unique<SphSurf>(*this); }

    bool save(TSArchive& archive) const override;
    bool restore(TSArchive& archive, int version) override;
    int list(PrintFunction print) const override { return print("SphSurf::list\n"); }

    Point3 centre() const override { return frame_.origin(); }
    double radius() const override { return radius_; }

private:
    double radius_ = 0.0;
};

} // namespace tessara::mesher
