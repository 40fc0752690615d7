/*
 * Finds the boundary surface of the mesh by cancelling out faces that two elements share, and
 * draws it together with the caps of the cuts. The list of faces is the working copy that cuts
 * trim in place, while a second list keeps the faces as first found. A rebuild starts from the
 * mesh again, so it also drops the cuts and makes the dependent displays follow, in an order where
 * each finds its inputs already renewed.
 */
#include "postgfx/exterior_faces.h"

#include "postgfx/cut_display.h"
#include "postgfx/feature_edges.h"
#include "postgfx/iso_surfaces.h"
#include "postgfx/plane_math.h"
#include "postgfx/polygon_drawing.h"
#include "postgfx/post_model.h"
#include "postgfx/probe_line.h"
#include "postgfx/section_display.h"
#include "postgfx/value_band.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessara::postgfx {
namespace {

/// A face by its three corners, smallest first, so that the two elements sharing it give the same key.
struct CornerKey {
    std::array<std::int32_t, 3> corners;
    bool operator==(const CornerKey&) const = default;
};

// The mixing depends on the order of the corners, so equal faces hash alike only because keyOf
// sorts them first.
struct CornerKeyHash {
    std::size_t operator()(const CornerKey& key) const {
        std::size_t h = 0;
        for (const std::int32_t corner : key.corners)
            h = h * 1000003u ^ static_cast<std::uint32_t>(corner);
        return h;
    }
};

// Even places hold the corners and odd ones the nodes between them, which the key leaves out.
// Corners 7, 3, 5 from one element and 7, 5, 3 from its neighbour both become 3, 5, 7.
CornerKey keyOf(const std::array<std::int32_t, kFaceNodeCount>& nodes) {
    CornerKey key{{nodes[0], nodes[2], nodes[4]}};
    std::ranges::sort(key.corners);
    return key;
}

} // namespace

void ExteriorFaceDisplay::findFaces() {
    const int faceCount = model_.facesPerElement();
    // Faces are paired off as they come: a face meets its partner, and the two leave together. A face that three
    // elements share, as in a broken mesh, so stays shown once rather than vanishing with a count of three.
    struct Occurrence {
        std::int32_t element;
        int face;
    };
    std::unordered_map<CornerKey, Occurrence, CornerKeyHash> unpaired;
    unpaired.reserve(static_cast<std::size_t>(model_.elementCount()) * 2);
    for (std::int32_t e = 0; e < model_.elementCount(); ++e)
        for (int f = 0; f < faceCount; ++f)
            if (const auto [place, added] = unpaired.try_emplace(keyOf(model_.faceNodes(e, f)), Occurrence{e, f});
                !added)
                unpaired.erase(place);
    // In element order, which a reader can foresee from the mesh alone, where an order by corner sums could not be.
    std::vector<Occurrence> found;
    // What is left in the map has met no partner. The map's own order is unspecified, so the sort
    // by element and face is what makes the list repeatable.
    found.reserve(unpaired.size());
    for (const auto& [key, occurrence] : unpaired)
        found.push_back(occurrence);
    std::ranges::sort(found, {}, [](const Occurrence& o) { return std::pair(o.element, o.face); });
    for (const Occurrence& occurrence : found)
        faces_.push_back(PostPolygon::ofFace(occurrence.element, occurrence.face));
    // Filled on the first search that finds faces and left alone by later ones. Putting each copy
    // at the front leaves this list in the reverse order of faces_.
    if (savedFaces_.empty())
        for (const auto& face : faces_)
            savedFaces_.push_front(face->clone());
}

// Without coordinates nothing is stored. Each normal is the cross product of two sides from the
// sub-triangle's first corner, so its direction follows the corner order in kFaceSubTriangles. It
// is filed under element, face and sub-triangle, not under the polygon.
void ExteriorFaceDisplay::storeSubTriangleNormals() {
    const double* coordinates = model_.coordinates();
    if (!coordinates)
        return;
    for (const auto& face : faces_) {
        const std::vector<Xyz> p = face->positions(model_, coordinates);
        for (int s = 0; s < kFaceSubTriangleCount; ++s) {
            const auto& corners = kFaceSubTriangles[static_cast<std::size_t>(s)];
            const Xyz& p0 = p[static_cast<std::size_t>(corners[0])];
            const Xyz normal = cross(minus(p[static_cast<std::size_t>(corners[1])], p0),
                                     minus(p[static_cast<std::size_t>(corners[2])], p0));
            model_.storeSubTriangleNormal(face->element(), face->face(), s, unitOrZero(normal));
        }
    }
}

void ExteriorFaceDisplay::build() {
    findFaces();
    storeSubTriangleNormals();
}

void ExteriorFaceDisplay::rebuild() {
    if (!model_.coordinates())
        return;
    faces_.clear();
    findFaces();
    // The cuts go before the displays below are refreshed, since the iso-surfaces clip themselves
    // by whatever cuts are still listed. The feature edges need the new faces_, which they read to
    // find their segments.
    if (CutDisplay* cuts = model_.cuts())
        cuts->reset();
    if (FeatureEdgeDisplay* edges = model_.featureEdges())
        edges->rebuild();
    if (SectionDisplay* section = model_.section())
        section->refresh();
    if (IsoSurfaceDisplay* iso = model_.isoSurfaces(); iso && model_.values())
        iso->setValues(model_.values(), 0);
    if (ValueBandDisplay* band = model_.valueBand())
        band->refresh();
    if (ProbeLineDisplay* probe = model_.probeLine())
        probe->refresh();
}

void ExteriorFaceDisplay::setCoordinates(const double* coordinates, std::int32_t force) {
    PostDisplay::setCoordinates(coordinates, force);
    // The normals come from the coordinates the model holds after the base call, not straight from
    // the argument, and are left as they were when the model has none.
    if (model_.coordinates())
        for (const auto& face : faces_)
            face->computeNormal(model_);
}

void ExteriorFaceDisplay::drawDisplay(PostRenderer& renderer, std::int32_t mode, const double* offset) {
    CutDisplay* cuts = model_.cuts();
    renderer.beginExteriorFaces();
    if (cuts && cuts->cutCount() > 0)
        renderer.beginGroup();
    for (const auto& polygon : faces_) {
        switch (mode) {
        case post_draw_mode::kPolygons:
            drawWholePolygon(renderer, model_, *polygon, offset, std::nullopt);
            break;
        case post_draw_mode::kTriangles:
            drawFlatTriangles(renderer, model_, *polygon);
            break;
        case post_draw_mode::kColoured:
            drawColouredTriangles(renderer, model_, *polygon, true);
            break;
        case post_draw_mode::kPicking:
            model_.pickGrid().addPolygon(*polygon);
            break;
        default:
            break;
        }
    }
    // This group is opened even without cuts, whereas the one before the faces needs at least one
    // cut.
    renderer.beginGroup();
    if (cuts)
        cuts->drawDisplay(renderer, mode, offset);
}

} // namespace tessara::postgfx
