/*
 * Cuts the mesh with a plane and keeps the resulting polygons for drawing and picking.
 * setSectionPlane() has to come first: it turns the nodes into heights above the plane and notes
 * each element's highest and lowest node. setSectionOffset() then uses those two heights to pass
 * over elements the plane misses, and has the rest cut and their pieces chained into polygons_.
 */
#include "postgfx/section_display.h"

#include "postgfx/cut_display.h"
#include "postgfx/level_sets.h"
#include "postgfx/polygon_drawing.h"
#include "postgfx/post_model.h"

namespace tessara::postgfx {

void SectionDisplay::setSectionPlane(const Xyz& point, const Xyz& normal, const Xyz& reference) {
    const double* coordinates = model_.coordinates();
    if (isZero(normal) || isZero(reference) || !coordinates)
        return;
    // Built apart from frame_, so a frame that fails to build leaves the earlier plane and section
    // whole.
    PlaneFrame frame;
    if (!frame.build(point, normal, reference))
        return;
    frame_ = frame;
    point_ = point;
    reference_ = reference;
    normal_ = unitOrZero(normal);
    frameCoordinates_ = frame_.frameCoordinates(coordinates, model_.nodeCount());
    const NodeField heights = NodeField::heights(frameCoordinates_.data());
    // The pair {-1, -1} marks an element without nodes, which section() skips. Nodes are kept
    // instead of heights, so section() looks the heights up in the frame coordinates.
    extremeNodes_.assign(static_cast<std::size_t>(model_.elementCount()), {-1, -1});
    for (std::int32_t e = 0; e < model_.elementCount(); ++e) {
        double highest = -1e50;
        double lowest = 1e50;
        for (const std::int32_t node : model_.elementNodes(e)) {
            const double h = heights.at(node);
            if (h > highest) {
                highest = h;
                extremeNodes_[static_cast<std::size_t>(e)][0] = node;
            }
            if (h < lowest) {
                lowest = h;
                extremeNodes_[static_cast<std::size_t>(e)][1] = node;
            }
        }
    }
    offset_ = 0.0;
    polygons_.clear();
    hasPlane_ = true;
    hasOffset_ = false;
}

void SectionDisplay::sectionElement(std::int32_t element, double offset) {
    const NodeField heights = NodeField::heights(frameCoordinates_.data());
    PieceList pieces;
    // A face crossed more than twice (a curved element) does not pair its crossings reliably; its sub-triangles do.
    if (facePieces(model_, element, heights, offset, pieces) > 2) {
        // Only one set of pieces may be chained, so those from the whole faces are dropped first.
        pieces.clear();
        subTrianglePieces(model_, element, heights, offset, pieces);
    }
    chainPieces(std::move(pieces), element, polygons_);
}

void SectionDisplay::section(double offset) {
    polygons_.clear();
    const NodeField heights = NodeField::heights(frameCoordinates_.data());
    for (std::int32_t e = 0; e < model_.elementCount(); ++e) {
        const auto [highest, lowest] = extremeNodes_[static_cast<std::size_t>(e)];
        // Above is strict and below is not: with heights 0 to 2, offset 0 cuts the element and
        // offset 2 does not. A flat face shared by two elements and lying in the plane is
        // therefore sectioned through the upper element alone.
        if (highest >= 0 && heights.at(highest) > offset && heights.at(lowest) <= offset)
            sectionElement(e, offset);
    }
}

void SectionDisplay::setSectionOffset(double offset) {
    if (!hasPlane_)
        return;
    offset_ = offset;
    hasOffset_ = true;
    section(offset);
    if (CutDisplay* cuts = model_.cuts())
        cuts->clipByEveryCut(polygons_);
}

void SectionDisplay::sectionAtPlane() {
    // Neither offset_ nor hasOffset_ changes, so refresh() does not repeat this section.
    if (hasPlane_)
        section(0.0);
}

void SectionDisplay::refresh() {
    if (!model_.coordinates() || !hasPlane_ || !hasOffset_)
        return;
    // setSectionPlane() sets offset_ to 0 and clears hasOffset_, so the offset has to be copied
    // before that call and set again after it.
    const double offset = offset_;
    const Xyz point = point_;
    const Xyz normal = normal_;
    const Xyz reference = reference_;
    setSectionPlane(point, normal, reference);
    setSectionOffset(offset);
}

void SectionDisplay::drawDisplay(PostRenderer& renderer, std::int32_t mode, const double* /*offset*/) {
    if (!model_.coordinates())
        return;
    renderer.beginGroup();
    for (const auto& polygon : polygons_) {
        switch (mode) {
        case post_draw_mode::kPolygons:
            drawWholePolygon(renderer, model_, *polygon, nullptr, normal_);
            break;
        case post_draw_mode::kColoured:
            drawColouredTriangles(renderer, model_, *polygon, false);
            break;
        case post_draw_mode::kPicking:
            model_.pickGrid().addPolygon(*polygon);
            break;
        default:
            break;
        }
    }
}

} // namespace tessara::postgfx
