/*
 * Asks the kernel's own analysis tools how far a face and its edges may lie apart, and whether a
 * solid passes the kernel's check.
 */
#include "host/model/kernel/kernel_soundness.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <algorithm>

namespace tessara::host {

double widestKernelGap(const Boundary::Face& face) {
    ShapeAnalysis_Edge analysis;
    double widest = 0;
    for (const TopoDS_Face& piece : face.pieces) {
        widest = std::max(widest, BRep_Tool::Tolerance(piece));
        for (TopExp_Explorer found(piece, TopAbs_EDGE); found.More(); found.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(found.Current());
            // These start at zero because the results of the two checks are not looked at: a value
            // that a check leaves alone then adds nothing to the maximum.
            double deviation = 0, atStart = 0, atEnd = 0;
            analysis.CheckSameParameter(edge, piece, deviation);
            analysis.CheckVertexTolerance(edge, piece, atStart, atEnd);
            widest = std::max({widest, deviation, atStart, atEnd, BRep_Tool::Tolerance(edge)});
            TopoDS_Vertex start, end;
            TopExp::Vertices(edge, start, end);
            // TopExp leaves a vertex null where the edge has none at that end, and a null vertex
            // has no tolerance to read.
            for (const TopoDS_Vertex& vertex : {start, end})
                if (!vertex.IsNull())
                    widest = std::max(widest, BRep_Tool::Tolerance(vertex));
        }
    }
    return widest;
}

bool isKernelValid(const TopoDS_Shape& solid) {
    return BRepCheck_Analyzer(solid).IsValid();
}

} // namespace tessara::host
