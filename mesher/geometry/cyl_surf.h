#pragma once

#include "mesher/geometry/analytic_surface.h"

#include <array>

namespace tessara::mesher {

class CylinderData : public GeomDataInterface {
public:
    virtual Point3 origin() const = 0;
    virtual Vector3 axis() const = 0;
    virtual double radius() const = 0;
};

/// A cylinder; u is the arc length about the axis and v the height along it, kept within [0, height] when the cylinder
/// is bounded. The natural normal points away from the axis and has the length of the radius.
class CylSurf final : public AnalyticSurface, public CylinderData {
public:
    CylSurf() : AnalyticSurface(ClassId::CylSurf) {}

    Status setUp(const Point3& origin, double radius, double height, const Vector3& axis, bool sense);
    Status setUpUnbounded(const Point3& origin, double radius, const Vector3& axis, bool sense);
    /// The axis is the z axis of the Cartesian `frame`, and u is 0 on its x axis.
    void setFrom(const CoordSystem& frame, double radius, double height, bool sense);
    bool define(const Point3& origin, double radius, double height, const Vector3& axis, bool sense);
    bool defineUnbounded(const Point3& origin, double radius, const Vector3& axis, bool sense);

    Status init(const QelEntity& face) override;
    using AnalyticSurface::evaluate;
    using AnalyticSurface::project;
    Status evaluate(Uv uv, Point3& point) const override;
    Status evaluateNormal(Uv uv, Point3& point, Vector3& normal) const override;
    Status project(Uv start, const Point3& target, SurfacePoint& nearest) const override;
    UvRange parameterRange() const override;
    SurfaceKind surfaceKind() const override { return SurfaceKind::Cylinder; }
    bool isClosed() const override { return true; }
    GeomType geomType() const override { return GeomType::Cylinder; }
    std::unique_ptr<Surface> clone() const override { return std::make_unique<CylSurf>(*this); }

    bool save(TSArchive& archive) const override;
    bool restore(TSArchive& archive, int version) override;
    int list(PrintFunction print) const override { return print("CylSurf::list\n"); }

    Point3 origin() const override { return frame_.origin(); }
    Vector3 axis() const override { return frame_.zAxis(); }
    double radius() const override { return radius_; }

private:
    double clampedHeight(double v) const;

    double radius_ = 0.0;
    double height_ = 0.0;              ///< infinite when unbounded
    std::array<double, 3> reserved_{}; ///< only carried through archives
};

} // namespace tessara::mesher
