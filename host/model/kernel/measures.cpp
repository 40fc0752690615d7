#include "host/model/kernel/measures.h"

#include "host/model/kernel/face_area.h"
#include "host/model/kernel/free_form_surface.h"
#include "host/model/model_error.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepClass3d_SolidExplorer.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Precision.hxx>

namespace tessara::host {
namespace {

constexpr double kIntegrationTolerance = 1e-9;

double positiveVolume(const GProp_GProps& properties) {
    if (!(properties.Mass() > 0) || !std::isfinite(properties.Mass()))
        throw ModelError("the solid is damaged: its faces enclose no volume; repair it and export it again");
    return properties.Mass();
}

bool isSwept(const TopoDS_Face& face) {
    const GeomAbs_SurfaceType type = BRepAdaptor_Surface(face).GetType();
    return type == GeomAbs_SurfaceOfExtrusion || type == GeomAbs_SurfaceOfRevolution;
}

/// The kernel takes a swept ellipse for a polynomial of low degree, and is then a per cent out whatever the tolerance.
/// A NURBS it integrates span by span.
TopoDS_Shape integrable(const TopoDS_Face& face) {
    return isSwept(face) ? BRepBuilderAPI_NurbsConvert(face, /*Copy=*/true).Shape() : TopoDS_Shape(face);
}

/// Converting a swept face to NURBS projects each of its edges anew onto the converted surface, which takes most of
/// the time of a quick measure of a turned part; integrating over the face's own parameters needs none of that and is
/// held to the careful tolerance. The conversion stays for a face whose integrals do not settle.
double quickArea(const TopoDS_Face& face) {
    if (isSwept(face))
        if (const std::optional<double> area = areaOverParameters(face, kIntegrationTolerance))
            return *area;
    GProp_GProps properties;
    BRepGProp::SurfaceProperties(integrable(face), properties);
    return properties.Mass();
}

} // namespace

ParameterBox parameterBoxOf(const TopoDS_Face& face) {
    ParameterBox box;
    BRepTools::UVBounds(face, box.u.first, box.u.last, box.v.first, box.v.last);
    return box;
}

double requireVolume(const TopoDS_Shape& solid) {
    GProp_GProps rough;
    BRepGProp::VolumeProperties(solid, rough);
    return positiveVolume(rough);
}

double volumeOf(const TopoDS_Shape& solid) {
    GProp_GProps properties;
    BRepGProp::VolumeProperties(solid, properties, kIntegrationTolerance);
    return positiveVolume(properties);
}

double areaOf(const Boundary::Face& face, bool quickly) {
    double area = 0;
    for (const TopoDS_Face& piece : face.pieces) {
        if (quickly) {
            area += quickArea(piece);
            continue;
        }
        GProp_GProps properties;
        BRepGProp::SurfaceProperties(integrable(piece), properties, kIntegrationTolerance);
        area += properties.Mass();
    }
    return area;
}

double distanceToInterior(const Boundary::Face& face, const gp_Pnt& point) {
    double distance = HUGE_VAL;
    for (const TopoDS_Face& piece : face.pieces) {
        const FreeFormSurface surface(BRep_Tool::Surface(piece), parameterBoxOf(piece));
        const gp_XY foot = surface.nearest(point, {HUGE_VAL, HUGE_VAL});
        if (BRepTopAdaptor_FClass2d(piece, Precision::PConfusion()).Perform(foot) != TopAbs_OUT)
            distance = std::min(distance, surface.point(foot).Distance(point));
    }
    return distance;
}

std::vector<gp_Pnt> innerPoints(const Boundary::Face& face) {
    const TopoDS_Face& piece = face.pieces.front();
    const BRepAdaptor_Surface surface(piece);
    const ParameterBox box = parameterBoxOf(piece);
    const BRepTopAdaptor_FClass2d classifier(piece, Precision::PConfusion());
    std::vector<gp_Pnt> points;
    for (const int cells : {5, 17}) {
        for (int i = 0; i < cells; ++i)
            for (int j = 0; j < cells; ++j) {
                const gp_XY uv = box.at((i + 0.5) / cells, (j + 0.5) / cells);
                if (classifier.Perform(uv) == TopAbs_IN)
                    points.push_back(surface.Value(uv.X(), uv.Y()));
            }
        if (!points.empty())
            return points;
    }
    // A narrow face slips between the samples; this search steps inwards from an edge.
    gp_Pnt point;
    if (!BRepClass3d_SolidExplorer::FindAPointInTheFace(piece, point))
        throw ModelError("the solid is damaged: a face has no area");
    return {point};
}

} // namespace tessara::host
