/*
 * Keeps the list of cutting planes and applies each new one to what the model shows. Adding a cut
 * takes the node heights over its plane and its cap from a temporary section, trims the exterior
 * faces and the caps, puts the cut at the front of the list and then clips the remaining displays.
 * Taking the newest cut away has no inverse step: the surface is rebuilt whole and the other cuts
 * are added again. The stored heights stay with each cut, so polygons made later can be clipped by
 * the same planes.
 */
#include "postgfx/cut_display.h"

#include "postgfx/clipping.h"
#include "postgfx/exterior_faces.h"
#include "postgfx/feature_edges.h"
#include "postgfx/iso_surfaces.h"
#include "postgfx/polygon_drawing.h"
#include "postgfx/post_model.h"
#include "postgfx/probe_line.h"
#include "postgfx/section_display.h"
#include "postgfx/value_band.h"

#include <cmath>

namespace tessara::postgfx {

// The normal is compared with its sign, so the same plane facing the other way is another cut:
// (0,0,1) with offset 2 and (0,0,-1) with offset -2 differ by 2 in the last component, and each
// takes away the opposite side.
bool CutDisplay::isKnown(const Xyz& unitNormal, double planeOffset) const {
    for (const CutPiece& cut : cuts_) {
        bool same = std::abs(cut.planeOffset - planeOffset) < kSamePlane;
        for (std::size_t k = 0; k < 3; ++k)
            same = same && std::abs(cut.unitNormal[k] - unitNormal[k]) < kSamePlane;
        if (same)
            return true;
    }
    return false;
}

void CutDisplay::addCut(const Xyz& point, const Xyz& normal, const Xyz& reference) {
    ExteriorFaceDisplay* exterior = model_.exteriorFaces();
    if (!exterior || !model_.coordinates() || isZero(normal) || isZero(reference))
        return;
    const Xyz unit = unitOrZero(normal);
    if (isKnown(unit, dot(unit, point)))
        return;

    // The cap is the section in the plane, made by a section display of its own, so the model's section stays.
    SectionDisplay capSection(model_);
    capSection.setSectionPlane(point, normal, reference);
    if (!capSection.hasPlane())
        return;
    capSection.sectionAtPlane();
    CutPiece cut;
    cut.point = point;
    cut.unitNormal = capSection.unitNormal();
    cut.reference = reference;
    cut.planeOffset = dot(cut.unitNormal, point);
    cut.frameCoordinates = std::move(capSection.frameCoordinates());
    cut.cap = std::move(capSection.polygons());

    // The new cut is not in the list yet, so both loops below meet older cuts only: their caps
    // lose what lies above the new plane, and the new cap loses what lies above theirs.
    clipPolygonsByPlane(model_, exterior->faces(), cut.frameCoordinates);
    for (CutPiece& older : cuts_)
        clipPolygonsByPlane(model_, older.cap, cut.frameCoordinates);
    for (const CutPiece& older : cuts_)
        clipPolygonsByPlane(model_, cut.cap, older.frameCoordinates);
    // The cut has to be in front before the other displays are clipped: the section is clipped
    // through the whole list, and addOutlines takes index 0 to be the new cut.
    cuts_.push_front(std::move(cut));
    // Even when an older cut has taken the whole cap, this cut still takes its side from the other displays.
    clipOtherDisplays(cuts_.front());
}

// Expects the feature edges and the exterior faces to exist, which the callers have checked. A
// polygon side becomes a segment when both its ends lie within kSamePlane of the plane: corner
// heights 0, 0, -1, -1 give one segment, between the first two corners.
void CutDisplay::addOutlines(const CutPiece& cut) {
    FeatureEdgeDisplay* edges = model_.featureEdges();
    const NodeField heights = NodeField::heights(cut.frameCoordinates.data());
    const auto onPlane = [&](const Vertex& v) { return std::abs(heights.at(v)) < kSamePlane; };
    const auto outline = [&](const PostPolygon& polygon) {
        const int n = polygon.cornerCount();
        std::vector<Vertex> corners;
        for (int i = 0; i < n; ++i)
            corners.push_back(polygon.corner(model_, i));
        if (std::ranges::none_of(corners, onPlane))
            return;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Vertex& next = corners[(i + 1) % corners.size()];
            if (onPlane(corners[i]) && onPlane(next))
                edges->segments().push_front(Segment{{corners[i], next}});
        }
    };
    for (const auto& face : model_.exteriorFaces()->faces())
        outline(*face);
    // Starts at 1 because the new cut's own cap lies in the plane, where all its sides would pass
    // as outlines.
    for (std::size_t c = 1; c < cuts_.size(); ++c)
        for (const auto& polygon : cuts_[c].cap)
            outline(*polygon);
}

void CutDisplay::clipOtherDisplays(const CutPiece& cut) {
    if (FeatureEdgeDisplay* edges = model_.featureEdges()) {
        clipSegmentsByPlane(edges->segments(), cut.frameCoordinates);
        addOutlines(cut);
    }
    if (SectionDisplay* section = model_.section())
        clipByEveryCut(section->polygons());
    if (IsoSurfaceDisplay* iso = model_.isoSurfaces())
        for (PolygonList& level : iso->levelPolygons())
            clipPolygonsByPlane(model_, level, cut.frameCoordinates);
    if (ValueBandDisplay* band = model_.valueBand()) {
        clipPolygonsByPlane(model_, band->polygons(), cut.frameCoordinates);
        band->addBandOf(cut.cap);
    }
    if (ProbeLineDisplay* probe = model_.probeLine())
        clipSegmentsByPlane(probe->segments(), cut.frameCoordinates);
}

int CutDisplay::removeLastCut() {
    // The other cuts are made again from the current coordinates; without them the cut faces would stay.
    if (cuts_.empty() || !model_.coordinates())
        return 0;
    struct Plane {
        Xyz point, normal, reference;
    };
    std::vector<Plane> kept;
    // With three cuts c takes the values 2 and 1, so the planes are kept oldest first without the
    // newest, and adding them at the front restores the newest-first order.
    for (std::size_t c = cuts_.size(); c-- > 1;)
        kept.push_back({cuts_[c].point, cuts_[c].unitNormal, cuts_[c].reference});
    if (ExteriorFaceDisplay* exterior = model_.exteriorFaces())
        exterior->rebuild();
    // An entry left here would make isKnown turn its own plane away in the loop below.
    cuts_.clear();
    for (const Plane& plane : kept)
        addCut(plane.point, plane.normal, plane.reference);
    return 1;
}

void CutDisplay::clipByEveryCut(PolygonList& polygons) const {
    for (const CutPiece& cut : cuts_)
        clipPolygonsByPlane(model_, polygons, cut.frameCoordinates);
}

void CutDisplay::clipByEveryCut(SegmentList& segments) const {
    for (const CutPiece& cut : cuts_)
        clipSegmentsByPlane(segments, cut.frameCoordinates);
}

void CutDisplay::drawDisplay(PostRenderer& renderer, std::int32_t mode, const double* offset) {
    renderer.beginGroup();
    for (const CutPiece& cut : cuts_) {
        renderer.beginGroup();
        for (const auto& polygon : cut.cap) {
            if (mode == post_draw_mode::kPicking) {
                model_.pickGrid().addPolygon(*polygon);
                continue;
            }
            if (mode != post_draw_mode::kPolygons && mode != post_draw_mode::kTriangles)
                continue;
            drawWholePolygon(renderer, model_, *polygon, mode == post_draw_mode::kPolygons ? offset : nullptr,
                             cut.unitNormal);
        }
    }
}

} // namespace tessara::postgfx
