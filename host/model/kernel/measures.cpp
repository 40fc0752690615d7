#include "host/model/kernel/measures.h"

#include "host/model/model_error.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepClass3d_SolidExplorer.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepLib_MakeVertex.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <GProp_GProps.hxx>
#include <Precision.hxx>

namespace tessara::host {
namespace {

constexpr double kIntegrationTolerance = 1e-9;

} // namespace

TopoDS_Shape rightSideOut(const TopoDS_Shape& solid) {
    GProp_GProps rough;
    BRepGProp::VolumeProperties(solid, rough);
    if (!std::isnormal(rough.Mass()))
        throw ModelError("the solid is damaged: it has no volume");
    return rough.Mass() > 0 ? solid : solid.Reversed();
}

double volumeOf(const TopoDS_Shape& solid) {
    GProp_GProps properties;
    BRepGProp::VolumeProperties(solid, properties, kIntegrationTolerance);
    return properties.Mass();
}

double areaOf(const Boundary::Face& face) {
    double area = 0;
    for (const TopoDS_Face& piece : face.pieces) {
        GProp_GProps properties;
        BRepGProp::SurfaceProperties(piece, properties, kIntegrationTolerance);
        area += properties.Mass();
    }
    return area;
}

double distanceTo(const Boundary::Face& face, const gp_Pnt& point) {
    double distance = HUGE_VAL;
    for (const TopoDS_Face& piece : face.pieces) {
        const BRepExtrema_DistShapeShape search(BRepLib_MakeVertex(point).Vertex(), piece, Extrema_ExtFlag_MIN);
        if (search.IsDone())
            distance = std::min(distance, search.Value());
    }
    return distance;
}

std::vector<gp_Pnt> innerPoints(const Boundary::Face& face) {
    const TopoDS_Face& piece = face.pieces.front();
    const BRepAdaptor_Surface surface(piece);
    const ParameterBox box{{surface.FirstUParameter(), surface.LastUParameter()},
                           {surface.FirstVParameter(), surface.LastVParameter()}};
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
