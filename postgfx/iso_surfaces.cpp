/*
 * Holds one list of polygons per value level and fills it element by element from the model's node
 * values. Levels are either given by the caller or spread evenly over the value range, and new
 * values move only the spread ones. Building appends to the lists, so every path that builds
 * clears them first.
 */
#include "postgfx/iso_surfaces.h"

#include "postgfx/cut_display.h"
#include "postgfx/level_sets.h"
#include "postgfx/post_model.h"

#include <algorithm>

namespace tessara::postgfx {

void IsoSurfaceDisplay::clear() {
    for (PolygonList& level : polygons_)
        level.clear();
}

// Each level sits in the middle of one of count_ equal steps: a range of 0 to 10 with five levels
// gives a step of 2 and levels 1, 3, 5, 7, 9. Returning early for a count of zero avoids dividing
// by it.
void IsoSurfaceDisplay::spreadLevels() {
    if (count_ <= 0)
        return;
    const double step = (model_.maxValue() - model_.minValue()) / count_;
    for (std::int32_t i = 0; i < count_; ++i)
        levels_[static_cast<std::size_t>(i)] = model_.minValue() + step / 2 + i * step;
}

void IsoSurfaceDisplay::build() {
    const double* values = model_.values();
    if (!values)
        return;
    const NodeField field = NodeField::values(values);
    for (std::int32_t e = 0; e < model_.elementCount(); ++e)
        for (std::int32_t i = 0; i < count_; ++i) {
            const double level = levels_[static_cast<std::size_t>(i)];
            if (level >= model_.minValue() && level <= model_.maxValue())
                postgfx::levelPolygons(model_, e, field, level, polygons_[static_cast<std::size_t>(i)]);
        }
    // A cut clips only the polygons present when it is added, so freshly built ones have to pass
    // through all the cuts here.
    if (const CutDisplay* cuts = model_.cuts())
        for (std::int32_t i = 0; i < count_; ++i)
            cuts->clipByEveryCut(polygons_[static_cast<std::size_t>(i)]);
}

int IsoSurfaceDisplay::setLevels(std::int32_t count, const double* levels) {
    if (count < 0 || count > kMaxLevels || (count > 0 && !levels))
        return 0;
    clear();
    automatic_ = false;
    count_ = count;
    std::copy_n(levels, count, levels_.begin());
    if (model_.values() && model_.maxValue() != model_.minValue())
        build();
    rebuildMode_ = 0;
    return 1;
}

int IsoSurfaceDisplay::setAutoLevels(std::int32_t count) {
    if (count < 0 || count > kMaxLevels)
        return 0;
    clear();
    automatic_ = true;
    count_ = count;
    if (model_.values()) {
        spreadLevels();
        if (model_.maxValue() != model_.minValue())
            build();
    }
    rebuildMode_ = 0;
    return 1;
}

void IsoSurfaceDisplay::setValues(const double* /*values*/, std::int32_t /*mode*/) {
    clear();
    if (automatic_)
        spreadLevels();
    build();
}

void IsoSurfaceDisplay::drawDisplay(PostRenderer& renderer, std::int32_t mode, const double* /*offset*/) {
    if (!model_.coordinates() || !model_.values())
        return;
    if (rebuildMode_ == post_value_mode::kFindRange)
        setAutoLevels(count_);
    else if (rebuildMode_ == post_value_mode::kKeepLevels) {
        // setLevels copies into levels_, and std::copy_n must not be given its own source as the
        // destination, hence the local copy. The call also sets rebuildMode_ to 0, so the next
        // draw does not build again.
        const std::array<double, kMaxLevels> levels = levels_;
        setLevels(count_, levels.data());
    }
    renderer.beginGroup();
    if (mode != post_draw_mode::kPicking)
        return;
    for (std::int32_t i = 0; i < count_; ++i)
        for (const auto& polygon : polygons_[static_cast<std::size_t>(i)])
            model_.pickGrid().addPolygon(*polygon);
}

} // namespace tessara::postgfx
