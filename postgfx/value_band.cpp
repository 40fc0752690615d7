/*
 * Collects the polygons that enclose the region where the value lies in a band: level polygons at
 * its bounds, then the parts of exterior faces and cut caps inside it. setValueBand() starts over
 * and has build() gather them; addBandOf() can also add polygons to a finished band.
 */
#include "postgfx/value_band.h"

#include "postgfx/clipping.h"
#include "postgfx/cut_display.h"
#include "postgfx/exterior_faces.h"
#include "postgfx/level_sets.h"
#include "postgfx/polygon_drawing.h"
#include "postgfx/post_model.h"

namespace tessara::postgfx {

void ValueBandDisplay::setValueBand(double low, double high) {
    // Returns before the clear, so a reversed band leaves the earlier one standing.
    if (low > high)
        return;
    polygons_.clear();
    low_ = low;
    high_ = high;
    build();
}

void ValueBandDisplay::refresh() {
    if (model_.values())
        setValueBand(low_, high_);
}

void ValueBandDisplay::addBandOf(const PolygonList& polygons) {
    const double* values = model_.values();
    if (!values)
        return;
    for (const auto& polygon : polygons)
        if (auto part = clipToBand(model_, *polygon, values, low_, high_))
            polygons_.push_front(std::move(part));
}

void ValueBandDisplay::build() {
    const double* values = model_.values();
    const ExteriorFaceDisplay* exterior = model_.exteriorFaces();
    if (!values || !exterior)
        return;
    const NodeField field = NodeField::values(values);
    // A bound outside the model's range is passed over: with values 0 to 10 and a band of 4 to 12,
    // only 4 gives level polygons.
    for (std::int32_t e = 0; e < model_.elementCount(); ++e)
        for (const double bound : {low_, high_})
            if (bound >= model_.minValue() && bound <= model_.maxValue())
                levelPolygons(model_, e, field, bound, polygons_);
    addBandOf(exterior->savedFaces());
    if (const CutDisplay* cuts = model_.cuts())
        for (const CutPiece& cut : cuts->cuts()) {
            // Clips all that has been gathered so far, before this cut's cap is added. The order
            // matters: of two caps, the first is clipped here by the second cut, and the second by
            // neither.
            clipPolygonsByPlane(model_, polygons_, cut.frameCoordinates);
            addBandOf(cut.cap);
        }
}

void ValueBandDisplay::drawDisplay(PostRenderer& renderer, std::int32_t mode, const double* /*offset*/) {
    renderer.beginGroup();
    if (!model_.coordinates())
        return;
    for (const auto& polygon : polygons_) {
        if (mode == post_draw_mode::kPicking) {
            model_.pickGrid().addPolygon(*polygon);
        } else if (mode == post_draw_mode::kTriangles) {
            drawFlatTriangles(renderer, model_, *polygon);
        }
    }
}

} // namespace tessara::postgfx
