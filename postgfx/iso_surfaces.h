#pragma once

// The surfaces inside the solid on which the value equals given levels, or levels spread evenly over the range:
// per element and level, the closed polygons through the element.

#include "postgfx/polygon.h"
#include "postgfx/post_display.h"

#include <array>
#include <vector>

namespace tessara::postgfx {

class IsoSurfaceDisplay final : public PostDisplay {
public:
    static constexpr std::int32_t kMaxLevels = 30;

    explicit IsoSurfaceDisplay(PostModel& model) : PostDisplay(model) {}

    /// Builds at the given levels. 0 for a count outside 0..30, which changes nothing.
    int setLevels(std::int32_t count, const double* levels);
    /// Builds at `count` levels in the middle of equal bands of the range. 0 for a count outside 0..30.
    int setAutoLevels(std::int32_t count);
    /// Builds again from the current values; the arguments are not read.
    void setValues(const double* values, std::int32_t mode) override;
    /// What the next draw does first: post_value_mode::kFindRange spreads the levels again over the new range,
    /// kKeepLevels builds at the given ones.
    void setRebuildMode(std::int32_t mode) { rebuildMode_ = mode; }

    void drawDisplay(PostRenderer& renderer, std::int32_t mode, const double* offset) override;
    std::int32_t kind() const override { return post_display::kIsoSurfaces; }

    std::int32_t levelCount() const { return count_; }
    const std::array<double, kMaxLevels>& levels() const { return levels_; }
    /// One list for each level, all 30 of them.
    std::array<PolygonList, kMaxLevels>& levelPolygons() { return polygons_; }

private:
    void clear();
    void spreadLevels();
    void build();

    /// True for levels spread over the range.
    bool automatic_ = false;
    std::int32_t count_ = 0;
    std::array<double, kMaxLevels> levels_{};
    std::array<PolygonList, kMaxLevels> polygons_;
    std::int32_t rebuildMode_ = 0;
};

} // namespace tessara::postgfx
