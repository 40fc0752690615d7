/*
 * Reads a kernel solid into plain lists of vertices, edges and faces that refer to each other by
 * index. Extractor does all the work in its constructor, in an order that matters: edges need the
 * vertices, the size needs the edges, faces need the size for their tolerance, and the check for a
 * closed shell needs the faces. Curves and surfaces are restated in simpler forms on the way where
 * they fit. A solid that cannot be read ends in a ModelError.
 */
#include "host/model/kernel/boundary.h"

#include "host/model/kernel/measures.h"
#include "host/model/kernel/shape_fit.h"
#include "host/model/model_error.h"

#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElCLib.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <string>
#include <utility>

namespace tessara::host {
namespace {

std::vector<gp_Pnt> samplesOf(const Boundary::Edge& edge, int intervals) {
    std::vector<gp_Pnt> samples;
    for (int i = 0; i <= intervals; ++i)
        samples.push_back(edge.pointAt(double(i) / intervals));
    return samples;
}

/// Some systems write every curve as a spline; holes and bands are only recognised by true lines and circles.
void restateAsLineOrCircle(Boundary::Edge& edge) {
    const GeomAdaptor_Curve curve(edge.curve);
    const bool isSpline = curve.GetType() == GeomAbs_BSplineCurve || curve.GetType() == GeomAbs_BezierCurve;
    if (!isSpline && curve.GetType() != GeomAbs_Ellipse)
        return;
    // Only a spline may be asked for its poles. The samples grow with them, so that a wiggle is
    // not stepped over: 10 poles give 32 intervals.
    const std::vector<gp_Pnt> samples = samplesOf(edge, 12 + (isSpline ? 2 * curve.NbPoles() : 0));
    if (isSpline && !edge.isClosed() && areOnLine(samples)) {
        edge.curve = new Geom_Line(samples.front(), gp_Vec(samples.front(), samples.back()));
        // A Geom_Line is measured in length from its origin, here the first sample.
        edge.range = {0, samples.front().Distance(samples.back())};
    } else if (!isSpline || curve.IsRational()) {
        // A spline without weights is piecewise polynomial and cannot be an exact circle, so only
        // rational splines and ellipses are tried.
        if (const std::optional<gp_Circ> circle = circleThrough(samples)) {
            edge.curve = new Geom_Circle(*circle);
            // Holds only as long as circleThrough puts the angle 0 at the first sample and turns
            // the way the samples run. A closed edge may end at about 0 here; readEdge then sets
            // the full turn.
            edge.range = {0, ElCLib::Parameter(*circle, samples.back())};
        }
    }
}

class Extractor {
public:
    explicit Extractor(const TopoDS_Shape& solid) {
        TopExp::MapShapes(solid, TopAbs_VERTEX, vertices_);
        TopExp::MapShapes(solid, TopAbs_EDGE, edges_);
        // The kernel's maps count from 1 and the lists from 0. Each entry is pushed in map order,
        // even an edge without a curve, so that the two stay one apart.
        for (int i = 1; i <= vertices_.Extent(); ++i)
            boundary_.vertices.push_back(BRep_Tool::Pnt(TopoDS::Vertex(vertices_(i))));
        // The map holds a shared edge once, whichever way it was met first. It is read forwards
        // here, and each face's use records its own way.
        for (int i = 1; i <= edges_.Extent(); ++i)
            boundary_.edges.push_back(readEdge(TopoDS::Edge(edges_(i).Oriented(TopAbs_FORWARD))));
        // Has to come before the faces: vertexAt compares with a tolerance taken from the size.
        measure();
        for (TopExp_Explorer face(solid, TopAbs_FACE); face.More(); face.Next())
            boundary_.faces.push_back(readFace(TopoDS::Face(face.Current())));
        requireClosed();
    }

    Boundary take() { return std::move(boundary_); }

private:
    std::size_t indexOf(const TopoDS_Vertex& vertex) const {
        if (vertex.IsNull() || !vertices_.Contains(vertex))
            throw ModelError("the solid is damaged: an edge has no end");
        return std::size_t(vertices_.FindIndex(vertex) - 1);
    }

    /// A degenerate edge is left without a curve.
    Boundary::Edge readEdge(const TopoDS_Edge& source) const {
        Boundary::Edge edge;
        if (BRep_Tool::Degenerated(source))
            return edge;
        const TopoDS_Vertex start = TopExp::FirstVertex(source);
        edge.start = indexOf(start);
        edge.end = indexOf(TopExp::LastVertex(source));
        TopLoc_Location unplaced;
        // This form of the call leaves the placement out of the curve and hands it over
        // separately, while the next one applies it. Only `curve` is sure to lie where the solid
        // does.
        edge.source = BRep_Tool::Curve(source, unplaced, edge.range.first, edge.range.last);
        edge.curve = BRep_Tool::Curve(source, edge.range.first, edge.range.last);
        // Written as a negation so that a width that is not a number is turned down as well.
        if (edge.curve.IsNull() || !(edge.range.width() > 0) || Precision::IsInfinite(edge.range.width()))
            throw ModelError("the solid is damaged: an edge has no curve");
        // A trimmed curve shares its basis curve's parameters, so the range stays valid.
        while (const auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(edge.curve))
            edge.curve = trimmed->BasisCurve();

        const auto isAtVertex = [&](const gp_Pnt& point) {
            return point.Distance(boundary_.vertices[edge.start]) <= BRep_Tool::Tolerance(start);
        };
        // A closed edge that never leaves its vertex's tolerance is a point in all but name. It
        // becomes an edge without a curve, as a degenerate one does, and readFace passes it over.
        if (edge.isClosed() && std::ranges::all_of(samplesOf(edge, 4), isAtVertex))
            return {};
        restateAsLineOrCircle(edge);
        if (edge.isClosed() && edge.circle())
            edge.range.last = edge.range.first + kFullTurn;
        return edge;
    }

    // The size is the diagonal of a box round five points of each edge, so it gives a scale and
    // not exact bounds. A cube of side 10 has about 17.3. Without a single curve the box is empty
    // and the size 0, which is refused.
    void measure() {
        Bnd_Box box;
        for (const Boundary::Edge& edge : boundary_.edges)
            if (edge.curve)
                for (const gp_Pnt& point : samplesOf(edge, 4))
                    box.Add(point);
        boundary_.size = std::sqrt(box.SquareExtent());
        if (!(boundary_.size > 0) || Precision::IsInfinite(boundary_.size))
            throw ModelError("the solid is damaged: it has no finite size");
    }

    Boundary::Face readFace(const TopoDS_Face& source) const {
        Boundary::Face face;
        face.pieces = {source};
        face.normalIsOutward = source.Orientation() != TopAbs_REVERSED;
        // Needs the outward flag set above, which it turns over when the analytic normal is
        // opposite to the kernel's.
        readSurface(source, face);
        for (TopExp_Explorer use(source, TopAbs_EDGE); use.More(); use.Next()) {
            const auto edge = std::size_t(edges_.FindIndex(use.Current()) - 1);
            // The explorer combines the edge's orientation with the face's, so two faces that meet
            // properly see their common edge in opposite ways. Internal and external edges bound
            // nothing and are left out.
            const TopAbs_Orientation way = use.Current().Orientation();
            if (boundary_.edges[edge].curve && (way == TopAbs_FORWARD || way == TopAbs_REVERSED))
                face.uses.push_back({edge, way == TopAbs_FORWARD});
        }
        if (face.is(AnalyticSurface::Kind::Cone))
            face.apex = vertexAt(face.surface().apex(), source);
        return face;
    }

    static void readSurface(const TopoDS_Face& source, Boundary::Face& face) {
        Handle(Geom_Surface) surface = BRep_Tool::Surface(source);
        if (surface.IsNull())
            throw ModelError("the solid is damaged: a face has no surface");
        while (const auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
            surface = trimmed->BasisSurface();
        face.box = parameterBoxOf(source);
        for (const Span& span : {face.box.u, face.box.v})
            if (!(span.width() > 0) || Precision::IsInfinite(span.width()))
                throw ModelError("the solid is damaged: a face has no bounds");

        if (const std::optional<AnalyticPatch> patch = analyticPatch(surface, face.box)) {
            face.analytic = patch->surface;
            face.box = patch->box;
            // Equality flips the flag exactly when the patch does not keep the normal: false and
            // false give true.
            face.normalIsOutward = face.normalIsOutward == patch->keepsNormal;
        } else {
            face.freeForm = surface;
        }
    }

    std::optional<std::size_t> vertexAt(const gp_Pnt& point, const TopoDS_Face& face) const {
        for (TopExp_Explorer found(face, TopAbs_VERTEX); found.More(); found.Next()) {
            const TopoDS_Vertex& vertex = TopoDS::Vertex(found.Current());
            // Allows for the error of the vertex itself as well as that of the restated surface.
            if (BRep_Tool::Pnt(vertex).Distance(point) <= BRep_Tool::Tolerance(vertex) + boundary_.tolerance())
                return indexOf(vertex);
        }
        return std::nullopt;
    }

    /// In a closed, consistently oriented shell every edge is used as often forwards as backwards.
    void requireClosed() const {
        // A cylinder's seam is used both ways by the same face and sums to 0. A cube that lacks
        // one face leaves four edges at 1 or -1.
        std::vector<int> balance(boundary_.edges.size());
        for (const Boundary::Face& face : boundary_.faces)
            for (const Boundary::EdgeUse& use : face.uses)
                balance[use.edge] += use.isForward ? 1 : -1;
        const auto open = std::ranges::count_if(balance, [](int sum) { return sum != 0; });
        if (open > 0)
            throw ModelError("the shell is open: faces do not meet at " + std::to_string(open) +
                             " of its edges; close it in the CAD system and export it as a solid");
    }

    TopTools_IndexedMapOfShape vertices_;
    TopTools_IndexedMapOfShape edges_;
    Boundary boundary_;
};

} // namespace

bool Boundary::Edge::isLine() const {
    // The edge must have a curve, which a degenerate one lacks; circle() answers none for it
    // instead.
    return curve->IsKind(STANDARD_TYPE(Geom_Line));
}

std::optional<gp_Circ> Boundary::Edge::circle() const {
    const auto round = Handle(Geom_Circle)::DownCast(curve);
    return round ? std::optional(round->Circ()) : std::nullopt;
}

const AnalyticSurface& Boundary::Face::surface() const {
    if (!analytic)
        throw ModelError("the solid could not be prepared: a free-form face was taken for an analytic one");
    return *analytic;
}

AnalyticSurface& Boundary::Face::surface() {
    // Casting const away is allowed here because this overload is only called on a face that is
    // not const.
    return const_cast<AnalyticSurface&>(std::as_const(*this).surface());
}

bool Boundary::Face::isRing() const {
    constexpr double kAngleTolerance = 1e-6;
    // A full turn may come out a little short after sampling, so a millionth of a radian is
    // forgiven.
    return is(AnalyticSurface::Kind::Cylinder) && box.u.width() >= kFullTurn - kAngleTolerance;
}

double Boundary::tolerance() const {
    constexpr double kRelativeTolerance = 1e-6;
    return kRelativeTolerance * size;
}

Boundary extractBoundary(const TopoDS_Shape& solid) {
    return Extractor(solid).take();
}

} // namespace tessara::host
