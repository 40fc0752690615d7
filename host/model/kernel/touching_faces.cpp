/*
 * Finds the faces that touch a given face without sharing an edge with it. `facesTouching` drops
 * neighbours by edge index, then distant faces by bounding box, and measures exact distances only
 * for the rest. Contact merely at a vertex common to both faces does not count.
 */
#include "host/model/kernel/touching_faces.h"

#include <BRepBndLib.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <algorithm>

namespace tessara::host {
namespace {

bool shareAnEdge(const Boundary::Face& a, const Boundary::Face& b) {
    return std::ranges::any_of(a.uses, [&](const Boundary::EdgeUse& use) {
        return std::ranges::any_of(b.uses, [&](const Boundary::EdgeUse& other) { return other.edge == use.edge; });
    });
}

// Vertices shared by successive edges appear more than once, which does no harm to a nearness
// test. The apex is added separately because the edge uses need not lead to it.
std::vector<gp_Pnt> verticesOf(const Boundary& boundary, const Boundary::Face& face) {
    std::vector<gp_Pnt> vertices;
    for (const Boundary::EdgeUse& use : face.uses)
        for (const std::size_t end : {boundary.edges[use.edge].start, boundary.edges[use.edge].end})
            vertices.push_back(boundary.vertices[end]);
    if (face.apex)
        vertices.push_back(boundary.vertices[*face.apex]);
    return vertices;
}

double toleranceOf(const Boundary::Face& face) {
    double tolerance = 0;
    for (const TopoDS_Face& piece : face.pieces)
        tolerance = std::max(tolerance, BRep_Tool::Tolerance(piece));
    return tolerance;
}

// A face without pieces leaves the box void, and a void box is out of every other.
Bnd_Box boxOf(const Boundary::Face& face, double margin) {
    Bnd_Box box;
    for (const TopoDS_Face& piece : face.pieces)
        BRepBndLib::Add(piece, box);
    box.Enlarge(margin);
    return box;
}

/// Two faces without a common edge may meet at vertices of both, as where a round boss that overhangs its plate
/// meets the plate's top, and be apart everywhere else; where their nearest points lie anywhere else, they touch.
bool touchBeyondACorner(const Boundary& boundary, const Boundary::Face& a, const Boundary::Face& b, double reach) {
    const std::vector<gp_Pnt> corners = verticesOf(boundary, a);
    const std::vector<gp_Pnt> otherCorners = verticesOf(boundary, b);
    // The point must be near a vertex of both faces. A corner of one that rests in the middle of
    // the other is therefore real contact.
    const auto isCommonCorner = [&](const gp_Pnt& point) {
        const auto isNear = [&](const gp_Pnt& corner) { return corner.Distance(point) <= reach; };
        return std::ranges::any_of(corners, isNear) && std::ranges::any_of(otherCorners, isNear);
    };
    for (const TopoDS_Face& pieceA : a.pieces)
        for (const TopoDS_Face& pieceB : b.pieces) {
            BRepExtrema_DistShapeShape measure(pieceA, pieceB);
            // A pair that could not be measured is passed over like one too far apart.
            if (!measure.IsDone() || measure.Value() > reach)
                continue;
            // Several point pairs may share the least distance; one away from the common corners
            // is enough.
            for (int solution = 1; solution <= measure.NbSolution(); ++solution)
                if (!isCommonCorner(measure.PointOnShape1(solution)))
                    return true;
        }
    return false;
}

} // namespace

std::vector<std::size_t> facesTouching(const Boundary& boundary, std::size_t index) {
    const Boundary::Face& face = boundary.faces.at(index);
    // An `index` out of range has already thrown in `at`.
    const double ownTolerance = std::max(toleranceOf(face), boundary.tolerance());
    const Bnd_Box box = boxOf(face, ownTolerance);
    std::vector<std::size_t> touching;
    for (std::size_t other = 0; other < boundary.faces.size(); ++other) {
        const Boundary::Face& candidate = boundary.faces[other];
        if (other == index || shareAnEdge(face, candidate))
            continue;
        // Tolerances add up: with 0.0001 and 0.0002 the reach is 0.0003, so faces 0.00025 apart
        // touch and faces 0.0004 apart do not.
        const double reach = ownTolerance + toleranceOf(candidate);
        if (!boxOf(candidate, reach).IsOut(box) && touchBeyondACorner(boundary, face, candidate, reach))
            touching.push_back(other);
    }
    return touching;
}

} // namespace tessara::host
