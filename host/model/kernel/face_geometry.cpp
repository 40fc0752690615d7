/*
 * Answers what shape a face has: a type, an evaluator for points, normals and projections, and,
 * where one exists, a description in plain numbers. An analytic face gets the description of its
 * kind. A free-form one is first tried as a clamped spline and otherwise goes out with an
 * evaluator alone. Both kinds of surface share one evaluator template, which hands a projection on
 * to the surface's own search.
 */
#include "host/model/kernel/clamped_spline.h"
#include "host/model/kernel/coordinates.h"
#include "host/model/kernel/entity_geometry.h"
#include "host/model/kernel/free_form_surface.h"
#include "host/model/kernel/nurbs_data.h"

namespace tessara::host {
namespace {

/// An `AnalyticSurface` or a `FreeFormSurface` over the box of its face.
template <class Surface>
class SurfaceGeom final : public QelSurfaceGeom {
public:
    SurfaceGeom(Surface surface, const host::ParameterBox& box) : surface_(std::move(surface)), box_(box) {}

    // The low corner comes first, then the high one, where the face's box pairs its numbers by
    // parameter: u from 0 to 2 and v from 5 to 7 give {0, 5, 2, 7}.
    ParameterBox parameterBox() const override { return {box_.u.first, box_.v.first, box_.u.last, box_.v.last}; }
    Xyz point(double u, double v) const override { return toXyz(surface_.point({u, v})); }
    Xyz normal(double u, double v) const override { return toXyz(surface_.normal({u, v})); }
    Projection project(const Xyz& target, Uv guess) const override {
        // The type of surface_ picks the overload below. The point is then evaluated from the
        // parameters found, so that the two halves of the result agree.
        const gp_XY uv = nearest(surface_, toPoint(target), guess);
        return {{uv.X(), uv.Y()}, point(uv.X(), uv.Y())};
    }

private:
    gp_XY nearest(const AnalyticSurface& surface, const gp_Pnt& target, Uv /*guess*/) const {
        return surface.nearest(target, box_);
    }
    gp_XY nearest(const FreeFormSurface& surface, const gp_Pnt& target, Uv guess) const {
        return surface.nearest(target, {guess.u, guess.v});
    }

    Surface surface_;
    host::ParameterBox box_;
};

// Holds its own copy of the surface, so a description does not depend on the life of the face it
// came from.
template <class Interface>
class DataOf : public Interface {
public:
    explicit DataOf(const AnalyticSurface& surface) : surface_(surface) {}

protected:
    const AnalyticSurface& surface() const { return surface_; }
    Xyz frameOrigin() const { return toXyz(surface_.frame.Location()); }
    Xyz frameAxis() const { return toXyz(surface_.frame.Direction()); }

private:
    AnalyticSurface surface_;
};

struct PlaneData final : DataOf<QelPlaneData> {
    using DataOf::DataOf;
    Xyz origin() const override { return frameOrigin(); }
    Xyz normal() const override { return frameAxis(); }
};

/// A cylinder is read as the cone without slope that it is.
struct ConeData final : DataOf<QelConeData> {
    using DataOf::DataOf;
    Xyz axisPoint() const override { return frameOrigin(); }
    Xyz axis() const override { return frameAxis(); }
    double radius() const override { return surface().radius; }
    // The slope is split into a sine and a cosine, whose ratio is the tangent: a half angle of 30
    // degrees gives 0.5 and 0.866, and one of zero gives 0 and 1.
    double slopeNumerator() const override { return std::sin(surface().halfAngle); }
    double slopeDenominator() const override { return std::cos(surface().halfAngle); }
};

struct SphereData final : DataOf<QelSphereData> {
    using DataOf::DataOf;
    Xyz centre() const override { return frameOrigin(); }
    // A sphere's size is read from tubeRadius, as a torus's minor radius is, and not from radius.
    double radius() const override { return surface().tubeRadius; }
};

struct TorusData final : DataOf<QelTorusData> {
    using DataOf::DataOf;
    Xyz centre() const override { return frameOrigin(); }
    Xyz axis() const override { return frameAxis(); }
    double majorRadius() const override { return surface().radius; }
    double minorRadius() const override { return surface().tubeRadius; }
};

EntityGeometry analyticGeometry(const AnalyticSurface& surface, const ParameterBox& box) {
    auto evaluator = std::make_unique<SurfaceGeom<AnalyticSurface>>(surface, box);
    switch (surface.kind) {
    case AnalyticSurface::Kind::Cylinder:
        return {GeomType::Cylinder, std::move(evaluator), std::make_unique<ConeData>(surface)};
    case AnalyticSurface::Kind::Cone:
        return {GeomType::Cone, std::move(evaluator), std::make_unique<ConeData>(surface)};
    case AnalyticSurface::Kind::Sphere:
        return {GeomType::Sphere, std::move(evaluator), std::make_unique<SphereData>(surface)};
    case AnalyticSurface::Kind::Torus:
        return {GeomType::Torus, std::move(evaluator), std::make_unique<TorusData>(surface)};
    case AnalyticSurface::Kind::Plane:
        break;
    }
    return {GeomType::Plane, std::move(evaluator), std::make_unique<PlaneData>(surface)};
}

std::unique_ptr<QelGeometry> freeFormEvaluator(const Handle(Geom_Surface) & surface, const ParameterBox& box) {
    return std::make_unique<SurfaceGeom<FreeFormSurface>>(FreeFormSurface(surface, box), box);
}

} // namespace

EntityGeometry geometryOf(const Boundary::Face& face) {
    if (face.analytic)
        return analyticGeometry(*face.analytic, face.box);
    // A null spline falls through to the last case. The evaluator gets the unit square and not the
    // face's box, because it must use the same parameters as the NURBS data made from this spline.
    if (const Handle(Geom_BSplineSurface) spline = clampedSpline(face.freeForm, face.box))
        return {GeomType::NurbsSurface, freeFormEvaluator(spline, {{0, 1}, {0, 1}}), nurbsData(*spline)};
    return {GeomType::OtherSurface, freeFormEvaluator(face.freeForm, face.box), nullptr};
}

} // namespace tessara::host
