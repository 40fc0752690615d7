/*
 * Finds the plane, cylinder, cone, sphere or torus that a piece of a kernel surface lies on, or
 * answers none. recognise reads the kernel's own elementary surfaces directly and judges swept
 * ones by sampling their profile for a line or a circle. The point at the middle of the piece
 * places the new frame, so that coveredBox can then walk outwards from a known angle to measure
 * the piece in the new parameters. Only with that box known can a cone's origin move to its wide
 * end.
 */
#include "host/model/kernel/analytic_surface.h"
#include "host/model/kernel/shape_fit.h"

#include <GeomAdaptor_Surface.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>
#include <vector>

namespace tessara::host {
namespace {

using Kind = AnalyticSurface::Kind;
using Recognised = std::optional<AnalyticSurface>;

constexpr int kProfileSamples = 48;
constexpr double kRelativeTolerance = 1e-6;

gp_Pnt pointAt(const GeomAdaptor_Surface& source, const gp_XY& uv) {
    return source.Value(uv.X(), uv.Y());
}

/// A frame on `axis` in which `middle` lies at the angle pi, so that a face's angles stay within [0, 2 pi].
gp_Ax2 frameAbout(const gp_Ax1& axis, const gp_Pnt& middle) {
    // X points from middle towards the axis, so middle itself lies half a turn from it. A middle
    // on the axis would leave X without a direction.
    return {axis.Location(), axis.Direction(), gp_Vec(middle, axis.Location())};
}

gp_Ax1 movedAlong(const gp_Ax1& axis, double height) {
    return axis.Translated(height * gp_Vec(axis.Direction()));
}

double heightOf(const gp_Pnt& point, const gp_Ax1& axis) {
    return gp_Vec(axis.Location(), point) * gp_Vec(axis.Direction());
}

AnalyticSurface plane(const gp_Pnt& middle, const gp_Dir& normal) {
    return {Kind::Plane, gp_Ax2(middle, normal)};
}

AnalyticSurface cylinder(const gp_Ax1& axis, double radius, const gp_Pnt& middle) {
    return {Kind::Cylinder, frameAbout(movedAlong(axis, heightOf(middle, axis)), middle), radius};
}

/// The cone through `middle` whose radius grows by `slope` along `axis`, or what it amounts to over a meridian.
AnalyticSurface cone(const gp_Ax1& axis, double slope, const gp_Pnt& middle) {
    const double radius = gp_Lin(axis).Distance(middle);
    if (std::abs(slope) <= kRelativeTolerance)
        return cylinder(axis, radius, middle);
    // So steep a cone is all but a disc at right angles to the axis. An infinite slope from
    // fromRevolution ends here too.
    if (std::abs(slope) >= 1 / kRelativeTolerance)
        return plane(middle, axis.Direction());
    // The cone has to open along Z with a positive angle, so a radius that shrinks along the axis
    // turns the axis round: slope -1 gives the reversed axis and 45 degrees.
    const gp_Ax1 atMiddle = movedAlong(axis, heightOf(middle, axis));
    return {Kind::Cone, frameAbout(slope > 0 ? atMiddle : atMiddle.Reversed(), middle), radius,
            std::atan(std::abs(slope))};
}

AnalyticSurface sphere(const gp_Ax1& axis, double radius, const gp_Pnt& middle) {
    return {Kind::Sphere, frameAbout(axis, middle), 0, 0, radius};
}

Recognised torus(const gp_Ax1& axis, double major, double minor, const gp_Pnt& middle) {
    // With a major radius of 10, a tube of 9.99999 or more is turned down. So is a circle that
    // fromRevolution finds centred beyond the axis, where major is negative.
    if (minor >= major * (1 - kRelativeTolerance))
        return std::nullopt;
    return AnalyticSurface{Kind::Torus, frameAbout(axis, middle), major, 0, minor};
}

AnalyticSurface fromCone(const gp_Cone& source, const gp_Pnt& middle) {
    const double slope = std::tan(source.SemiAngle());
    // Past the apex the signed radius is negative while the distance from the axis grows the other
    // way. With a reference radius of 1, a slope of 1 and middle at height -3, it is -2: the
    // distance is 2 and grows downwards, so the slope becomes -1.
    const bool isBeyondApex = source.RefRadius() + slope * heightOf(middle, source.Axis()) < 0;
    return cone(source.Axis(), isBeyondApex ? -slope : slope, middle);
}

/// Judges a surface of revolution by its meridian, drawn as (radius, height, 0).
Recognised fromRevolution(const GeomAdaptor_Surface& source, const ParameterBox& box, const gp_Pnt& middle) {
    const gp_Ax1 axis = source.AxeOfRevolution();
    std::vector<gp_Pnt> meridian;
    for (int i = 0; i < kProfileSamples; ++i) {
        const gp_Pnt point = pointAt(source, box.at(0.5, (i + 0.5) / kProfileSamples));
        meridian.emplace_back(gp_Lin(axis).Distance(point), heightOf(point, axis), 0);
    }
    if (areOnLine(meridian)) {
        const gp_Vec chord(meridian.front(), meridian.back());
        // A flat ring has a chord without height, and the infinite quotient makes cone answer a
        // plane.
        return cone(axis, chord.X() / chord.Y(), middle);
    }
    const std::optional<gp_Circ> circle = circleThrough(meridian);
    if (!circle)
        return std::nullopt;
    const gp_Ax1 atCentre = movedAlong(axis, circle->Location().Y());
    // In this drawing the centre's X is its distance from the axis: about none makes a sphere,
    // otherwise it is the major radius.
    if (std::abs(circle->Location().X()) <= kRelativeTolerance * circle->Radius())
        return sphere(atCentre, middle.Distance(atCentre.Location()), middle);
    return torus(atCentre, circle->Location().X(), circle->Radius(), middle);
}

/// Judges an extrusion by its section at right angles to the direction.
Recognised fromExtrusion(const GeomAdaptor_Surface& source, const ParameterBox& box, const gp_Pnt& middle) {
    const gp_Ax1 ruling(middle, source.Direction());
    const gp_Vec direction(ruling.Direction());
    std::vector<gp_Pnt> section;
    for (int i = 0; i <= kProfileSamples; ++i) {
        const gp_Pnt point = pointAt(source, box.at(double(i) / kProfileSamples, 0.5));
        // Slides each point along the direction into the plane through middle, so that a slanted
        // profile curve is judged by its true cross-section.
        section.push_back(point.Translated(-heightOf(point, ruling) * direction));
    }
    if (areOnLine(section))
        return plane(middle, gp_Vec(section.front(), section.back()) ^ direction);
    if (const std::optional<gp_Circ> circle = circleThrough(section))
        return cylinder(gp_Ax1(circle->Location(), direction), circle->Radius(), middle);
    return std::nullopt;
}

Recognised recognise(const GeomAdaptor_Surface& source, const ParameterBox& box) {
    const gp_Pnt middle = pointAt(source, box.middle());
    switch (source.GetType()) {
    case GeomAbs_Plane: {
        // The kernel's placement may be left-handed, while gp_Ax2 derives a right-handed Y from Z
        // and X. The normal may then differ from the kernel's, which analyticPatch measures at the
        // end.
        const gp_Ax3 position = source.Plane().Position();
        return AnalyticSurface{Kind::Plane, gp_Ax2(middle, position.Direction(), position.XDirection())};
    }
    case GeomAbs_Cylinder:
        return cylinder(source.Cylinder().Axis(), source.Cylinder().Radius(), middle);
    case GeomAbs_Cone:
        return fromCone(source.Cone(), middle);
    case GeomAbs_Sphere:
        return sphere(source.Sphere().Position().Axis(), source.Sphere().Radius(), middle);
    case GeomAbs_Torus:
        return torus(source.Torus().Axis(), source.Torus().MajorRadius(), source.Torus().MinorRadius(), middle);
    case GeomAbs_SurfaceOfRevolution:
        return fromRevolution(source, box, middle);
    case GeomAbs_SurfaceOfExtrusion:
        return fromExtrusion(source, box, middle);
    default:
        return std::nullopt;
    }
}

/// The parameters of `point`, with each angle taken next to that of a neighbouring point.
gp_XY parametersNear(const AnalyticSurface& surface, const gp_Pnt& point, const gp_XY& neighbour) {
    gp_XY uv = surface.parameters(point);
    if (surface.kind == Kind::Plane)
        return uv;
    // Close to the axis the angle about it is noise.
    const double size = surface.radius + surface.tubeRadius;
    const bool isOnAxis = gp_Lin(surface.frame.Axis()).Distance(point) <= kRelativeTolerance * size;
    uv.SetX(isOnAxis ? neighbour.X() : unwrapAngle(uv.X(), neighbour.X()));
    // A sphere's v needs no unwrapping: with a radius of 0 it stays within a quarter turn of the
    // equator.
    if (surface.kind == Kind::Torus)
        uv.SetY(unwrapAngle(uv.Y(), neighbour.Y()));
    return uv;
}

/// The parameters that `box` covers on `surface`, found by walking a grid outwards from its middle.
ParameterBox coveredBox(const AnalyticSurface& surface, const GeomAdaptor_Surface& source, const ParameterBox& box) {
    // A plane found in a surface of another kind, such as a cone that is all but flat, may reach round a full turn of
    // the source's parameters, so that a few samples can miss much of it; sweeps are as unpredictable.
    const bool isRestatedPlane = surface.kind == Kind::Plane && source.GetType() != GeomAbs_Plane;
    // Relies on the kernel listing its swept kinds after the torus. Of the later kinds, recognise
    // lets through only revolutions and extrusions.
    const bool isSwept = source.GetType() > GeomAbs_Torus;
    // Two steps each way sample the fractions 0, 0.25, 0.5, 0.75 and 1. Even over a full turn,
    // neighbours are then a quarter turn apart, well below the half turn at which the way round
    // becomes ambiguous.
    const int steps = isSwept || isRestatedPlane ? 12 : 2;
    const auto step = [&](int i, int j, const gp_XY& from) {
        return parametersNear(surface, pointAt(source, box.at(0.5 + 0.5 * i / steps, 0.5 + 0.5 * j / steps)), from);
    };
    ParameterBox covered;
    for (const int uWay : {-1, 1}) {
        // Starts from the angle that frameAbout gives the middle. Each column sets out from the
        // middle row again, so that a sample is unwrapped against the one next to it.
        gp_XY onMiddleRow(kHalfTurn, 0);
        for (int i = 0; i <= steps; ++i) {
            onMiddleRow = step(uWay * i, 0, onMiddleRow);
            for (const int vWay : {-1, 1}) {
                gp_XY uv = onMiddleRow;
                for (int j = 0; j <= steps; ++j) {
                    uv = step(uWay * i, vWay * j, uv);
                    covered.u.include(uv.X());
                    covered.v.include(uv.Y());
                }
            }
        }
    }
    if (isRestatedPlane) {
        constexpr double kBulgeBetweenSamples = 0.01;
        // An extreme may fall between two samples. On a full circle of radius 1 they are 15
        // degrees apart and miss at most 1 - cos(7.5 degrees), about 0.009, while a hundredth of
        // the width of 2 adds 0.02 at each side.
        for (Span* span : {&covered.u, &covered.v})
            *span = {span->at(-kBulgeBetweenSamples), span->at(1 + kBulgeBetweenSamples)};
    }
    return covered;
}

// The cone opens along Z, so its wide end is at the last v. With a half angle of 30 degrees,
// radius 10 and v in [-4, 6], the radius becomes 13 and v runs over [-10, 0]; the points described
// stay the same.
void moveOriginToWideEnd(AnalyticPatch& patch) {
    AnalyticSurface& surface = patch.surface;
    const double shift = patch.box.v.last;
    surface.frame.Translate(shift * std::cos(surface.halfAngle) * gp_Vec(surface.frame.Direction()));
    surface.radius += shift * std::sin(surface.halfAngle);
    patch.box.v = {patch.box.v.first - shift, 0};
}

} // namespace

std::optional<AnalyticPatch> analyticPatch(const Handle(Geom_Surface) & surface, const ParameterBox& box) {
    const GeomAdaptor_Surface source(surface);
    const Recognised recognised = recognise(source, box);
    if (!recognised)
        return std::nullopt;

    AnalyticPatch patch{*recognised, coveredBox(*recognised, source, box)};
    // Noise in the samples can carry the width just past a full turn. As the middle lies at pi,
    // the whole turn is [0, 2 pi].
    if (recognised->kind != Kind::Plane && patch.box.u.width() > kFullTurn)
        patch.box.u = {0, kFullTurn};
    if (recognised->kind == Kind::Cone)
        moveOriginToWideEnd(patch);

    gp_Pnt middle;
    gp_Vec alongU, alongV;
    source.D1(box.u.middle(), box.v.middle(), middle, alongU, alongV);
    patch.keepsNormal = (alongU ^ alongV) * gp_Vec(patch.surface.normal(patch.surface.parameters(middle))) > 0;
    return patch;
}

} // namespace tessara::host
