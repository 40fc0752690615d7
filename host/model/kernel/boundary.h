#pragma once

#include "host/model/kernel/analytic_surface.h"

#include <Geom_Curve.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <cstddef>
#include <gp_Circ.hxx>
#include <optional>
#include <vector>

namespace tessara::host {

/// The faces, edges and vertices of one solid, in a form that is easy to rearrange.
/// Edges that no face uses, and vertices that nothing uses, are simply not part of it.
struct Boundary {
    struct Edge {
        std::size_t start = 0; ///< Index of a vertex.
        std::size_t end = 0;
        Handle(Geom_Curve) curve; ///< Untrimmed; runs from start to end as its parameter runs through `range`.
        Span range;
        Handle(Geom_Curve) source; ///< The curve as the kernel holds it; pieces cut from one edge share it.

        bool isClosed() const { return start == end; }
        bool isLine() const;
        std::optional<gp_Circ> circle() const;
        gp_Pnt pointAt(double fraction) const { return curve->Value(range.at(fraction)); }
    };

    struct EdgeUse {
        std::size_t edge = 0;
        bool isForward = true; ///< Seen from outside the material, the face lies to the left of the edge.
    };

    struct Face {
        std::optional<AnalyticSurface> analytic;
        Handle(Geom_Surface) freeForm; ///< The surface, when it is not analytic.
        ParameterBox box;
        bool normalIsOutward = true;
        std::vector<EdgeUse> uses;
        std::optional<std::size_t> apex; ///< A cone's tip, where no edge ends in it.
        std::vector<TopoDS_Face> pieces; ///< Trimmed kernel faces that together cover it.

        bool is(AnalyticSurface::Kind kind) const { return analytic && analytic->kind == kind; }
        /// The analytic surface of a face that `is` of some kind. Throws ModelError for a free-form face, which no
        /// step of the rearrangement should hand here.
        const AnalyticSurface& surface() const;
        AnalyticSurface& surface();
        /// Whether it is a cylinder that goes all the way round.
        bool isRing() const;
    };

    std::vector<gp_Pnt> vertices;
    std::vector<Edge> edges;
    std::vector<Face> faces;
    double size = 0; ///< The diagonal of a box about the edges.

    /// The distance below which two points or two lengths of this solid are the same.
    double tolerance() const;
};

/// The boundary of `solid` as the kernel holds it, less its degenerate edges. Throws ModelError when it is open.
Boundary extractBoundary(const TopoDS_Shape& solid);

/// Makes one face of the pieces of a cylinder that together close a ring. Their joints become seams.
void joinCylinderRings(Boundary& boundary);

/// Drops the seams of analytic faces, and joins again the lines, arcs and curves that they had cut in two. Also drops
/// a speck of an edge that only prolongs another between the same two faces.
void dropNeedlessEdges(Boundary& boundary);

/// Splits whole spheres and tori, and caps that are most of a sphere, so that edges show their extent.
void splitUnboundedFaces(Boundary& boundary);

} // namespace tessara::host
