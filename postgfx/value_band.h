#pragma once

// Where the value lies within a band [low, high]: the parts of the exterior surface and of the caps inside the band,
// closed by the iso-surfaces at its two bounds.

#include "postgfx/polygon.h"
#include "postgfx/post_display.h"

namespace tessara::postgfx {

class ValueBandDisplay final : public PostDisplay {
public:
    explicit ValueBandDisplay(PostModel& model) : PostDisplay(model) {}

    /// Nothing happens when low > high.
    void setValueBand(double low, double high);
    /// Builds again at the same bounds.
    void refresh();
    /// Adds the parts of these polygons (a new cap) that lie in the band.
    void addBandOf(const PolygonList& polygons);

    void drawDisplay(PostRenderer& renderer, std::int32_t mode, const double* offset) override;
    std::int32_t kind() const override { return post_display::kValueBand; }

    double low() const { return low_; }
    double high() const { return high_; }
    PolygonList& polygons() { return polygons_; }
    const PolygonList& polygons() const { return polygons_; }

private:
    void build();

    double low_ = 0.0;
    double high_ = 0.0;
    PolygonList polygons_;
};

} // namespace tessara::postgfx
