#pragma once

#include "mesher/geometry/analytic_surface.h"

namespace tessara::mesher {

/// The values last given to `ConeSurf::defineFromSlope`; zero before that.
class ConeData : public GeomDataInterface {
public:
    virtual Point3 defBasePoint() const = 0;
    virtual Vector3 defAxis() const = 0;
    virtual double defRadius() const = 0;
    virtual double defSlopeNumerator() const = 0;
    virtual double defSlopeDenominator() const = 0;
};

/// A cone; u is the angle about the axis in radians and v the distance along the axis from the base circle toward the
/// apex. The natural normal points away from the axis and has unit length; very near the apex it is the axis itself.
class ConeSurf final : public AnalyticSurface, public ConeData {
public:
    ConeSurf() : AnalyticSurface(ClassId::ConeSurf) {}

    /// The cone through two coaxial circles of different radii. The first is the base circle, unless it is the apex.
    Status setUpFromCircles(const Point3& centre1, double radius1, const Point3& centre2, double radius2, bool sense);
    /// The radius grows by `numerator / denominator` for each unit of length along `axis`.
    Status setUpFromSlope(const Point3& base, double radius, const Vector3& axis, double numerator, double denominator);
    bool defineFromSlope(const Point3& base, double radius, const Vector3& axis, double numerator, double denominator);
    bool defineFromCircles(const Point3& centre1, double radius1, const Point3& centre2, double radius2, bool sense);

    Status init(const QelEntity& face) override;
    using AnalyticSurface::evaluate;
    using AnalyticSurface::project;
    Status evaluate(Uv uv, Point3& point) const override;
    Status evaluateNormal(Uv uv, Point3& point, Vector3& normal) const override;
    /// A target beyond the base circle gives a v below the range.
    Status project(Uv start, const Point3& target, SurfacePoint& nearest) const override;
    UvRange parameterRange() const override;
    SurfaceKind surfaceKind() const override { return SurfaceKind::Cone; }
    Status getSingularPoints(std::span<Point3> points) const override;
    int numSingularPoints() const override { return 1; }
    bool isClosed() const override { return true; }
    GeomType geomType() const override { return GeomType::Cone; }
    std::unique_ptr<Surface> clone() const override { return std::make_unique<ConeSurf>(*this); }

    bool save(TSArchive& archive) const override;
    bool restore(TSArchive& archive, int version) override;
    int list(PrintFunction print) const override { return print("ConeSurf::list\n"); }

    Point3 defBasePoint() const override { return definition_.basePoint; }
    Vector3 defAxis() const override { return definition_.axis; }
    double defRadius() const override { return definition_.radius; }
    double defSlopeNumerator() const override { return definition_.slopeNumerator; }
    double defSlopeDenominator() const override { return definition_.slopeDenominator; }

private:
    struct Definition {
        Point3 basePoint;
        Vector3 axis;
        double radius = 0.0;
        double slopeNumerator = 0.0;
        double slopeDenominator = 0.0;
    };

    Point3 pointAt(Uv uv) const;

    double baseRadius_ = 0.0;
    double secondRadius_ = 0.0;
    double circleDistance_ = 0.0;
    double apexDistance_ = 0.0; ///< from the base circle's centre
    Point3 apex_;
    Definition definition_;
};

} // namespace tessara::mesher
