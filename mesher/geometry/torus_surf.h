#pragma once

#include "mesher/geometry/analytic_surface.h"

namespace tessara::mesher {

class TorusData : public GeomDataInterface {
public:
    virtual Point3 centre() const = 0;
    virtual double majorRadius() const = 0;
    virtual double minorRadius() const = 0;
    /// The axis as it was given to `TorusSurf::define`; zero before that.
    virtual Vector3 defAxis() const = 0;
};

/// A torus; u is the angle about the axis and v the angle about the tube from the outer equator toward the axis's tip,
/// both in degrees. The natural normal points out of the tube and has unit length.
class TorusSurf final : public AnalyticSurface, public TorusData {
public:
    TorusSurf() : AnalyticSurface(ClassId::TorusSurf) {}

    Status setUp(const Point3& centre, const Vector3& axis, double majorRadius, double minorRadius, bool sense);
    bool define(const Point3& centre, const Vector3& axis, double majorRadius, double minorRadius, bool sense);

    Status init(const QelEntity& face) override;
    using AnalyticSurface::evaluate;
    using AnalyticSurface::project;
    Status evaluate(Uv uv, Point3& point) const override;
    Status evaluateNormal(Uv uv, Point3& point, Vector3& normal) const override;
    /// Where the tube passes through the axis, a start within 90 degrees of the target keeps the answer on that side.
    Status project(Uv start, const Point3& target, SurfacePoint& nearest) const override;
    UvRange parameterRange() const override;
    SurfaceKind surfaceKind() const override { return SurfaceKind::Torus; }
    bool isClosed() const override { return true; }
    GeomType geomType() const override { return GeomType::Torus; }
    std::unique_ptr<Surface> clone() const override { return std::make_unique<TorusSurf>(*this); }

    bool save(TSArchive& archive) const override;
    bool restore(TSArchive& archive, int version) override;
    int list(PrintFunction print) const override { return print("TorusSurf::list\n"); }

    Point3 centre() const override { return frame_.origin(); }
    double majorRadius() const override { return majorRadius_; }
    double minorRadius() const override { return minorRadius_; }
    Vector3 defAxis() const override { return defAxis_; }

private:
    Point3 pointAt(Uv uv) const { return frame_.toGlobal({minorRadius_, uv.u, uv.v}); }
    Point3 tubeCentreAt(double u) const { return frame_.toGlobal({0.0, u, 0.0}); }
    SurfacePoint nearestOnMeridian(double u, const Point3& target) const;

    double majorRadius_ = 0.0;
    double minorRadius_ = 0.0;
    Vector3 defAxis_;
};

} // namespace tessara::mesher
