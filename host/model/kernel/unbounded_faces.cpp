#include "host/model/kernel/boundary.h"
#include "host/model/model_error.h"

#include <BRepLib_MakeFace.hxx>
#include <Geom_Circle.hxx>
#include <Precision.hxx>

namespace tessara::host {
namespace {

using Face = Boundary::Face;
using Kind = AnalyticSurface::Kind;

/// Adds the parallel at `v`, counter-clockwise about the surface's axis.
std::size_t addParallel(Boundary& boundary, const AnalyticSurface& surface, double v) {
    Boundary::Edge edge;
    edge.start = edge.end = boundary.vertices.size();
    edge.curve = new Geom_Circle(surface.frame, surface.radius + surface.tubeRadius * std::cos(v));
    edge.range = {0, kFullTurn};
    boundary.vertices.push_back(edge.pointAt(0));
    boundary.edges.push_back(edge);
    return boundary.edges.size() - 1;
}

/// The part of `face` between two parallels. Seen from the tip of the surface normal it lies to the left of the lower.
Face bandOf(Face face, Span v, std::optional<std::size_t> lower, std::optional<std::size_t> upper) {
    face.box = {{0, kFullTurn}, v};
    face.pieces = {
        BRepLib_MakeFace(face.surface().toKernel(), 0, kFullTurn, v.first, v.last, Precision::Confusion()).Face()};
    face.uses.clear();
    if (lower)
        face.uses.push_back({*lower, face.normalIsOutward});
    if (upper)
        face.uses.push_back({*upper, !face.normalIsOutward});
    return face;
}

/// The one circle on which all the edges of a face lie.
std::optional<gp_Circ> boundingCircle(const Boundary& boundary, const Face& face) {
    const std::optional<gp_Circ> first = boundary.edges[face.uses.front().edge].circle();
    if (!first)
        return std::nullopt;
    const gp_Circ& circle = *first;
    const auto isOnFirst = [&](const Boundary::EdgeUse& use) {
        const Boundary::Edge& edge = boundary.edges[use.edge];
        return edge.circle() && circle.Distance(edge.pointAt(0.5)) <= boundary.tolerance();
    };
    return std::ranges::all_of(face.uses, isOnFirst) ? first : std::nullopt;
}

/// Splits a sphere face below which `rim` lies, at the equator; answers the upper half.
std::optional<Face> splitLargeCap(Boundary& boundary, Face& face, const gp_Circ& rim) {
    // A rim nearer the equator than this shows the sphere's width to half a percent, and would leave a sliver.
    constexpr double kLeastLatitude = 0.1;

    const bool isCounterClockwise = face.uses.front().isForward == face.normalIsOutward;
    const gp_Dir pole = isCounterClockwise ? rim.Axis().Direction() : rim.Axis().Direction().Reversed();
    const gp_Pnt centre = face.surface().frame.Location();
    const double latitude = std::atan2(gp_Vec(centre, rim.Location()) * gp_Vec(pole), rim.Radius());
    if (latitude > -kLeastLatitude)
        return std::nullopt;

    const gp_Pnt rimStart = boundary.edges[face.uses.front().edge].pointAt(0);
    face.surface().frame = gp_Ax2(centre, pole, gp_Vec(rim.Location(), rimStart));
    const std::size_t equator = addParallel(boundary, face.surface(), 0);
    Face band = bandOf(face, {latitude, 0}, std::nullopt, equator);
    band.uses.insert(band.uses.begin(), face.uses.begin(), face.uses.end());
    face = band;
    return bandOf(face, {0, kQuarterTurn}, equator, std::nullopt);
}

/// Leaves one part in `face` and answers the other; none when the face can stay whole.
std::optional<Face> split(Boundary& boundary, Face& face) {
    if (!face.uses.empty()) {
        const std::optional<gp_Circ> rim = face.is(Kind::Sphere) ? boundingCircle(boundary, face) : std::nullopt;
        return rim ? splitLargeCap(boundary, face, *rim) : std::nullopt;
    }
    if (!face.is(Kind::Sphere) && !face.is(Kind::Torus))
        throw ModelError("the solid is damaged: a face has no edges");

    const std::size_t equator = addParallel(boundary, face.surface(), 0);
    if (face.is(Kind::Sphere)) {
        face = bandOf(face, {0, kQuarterTurn}, equator, std::nullopt);
        return bandOf(face, {-kQuarterTurn, 0}, std::nullopt, equator);
    }
    const std::size_t innerEquator = addParallel(boundary, face.surface(), kHalfTurn);
    face = bandOf(face, {0, kHalfTurn}, equator, innerEquator);
    return bandOf(face, {-kHalfTurn, 0}, innerEquator, equator);
}

} // namespace

void splitUnboundedFaces(Boundary& boundary) {
    const std::size_t count = boundary.faces.size();
    for (std::size_t index = 0; index < count; ++index)
        if (std::optional<Face> other = split(boundary, boundary.faces[index]))
            boundary.faces.push_back(std::move(*other));
}

} // namespace tessara::host
