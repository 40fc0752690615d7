#pragma once

// The section of the mesh with a plane, moved along its normal by an offset: per element, the closed polygons where
// the element meets the plane. Cuts use a section at offset 0 for their caps.

#include "postgfx/plane_math.h"
#include "postgfx/polygon.h"
#include "postgfx/post_display.h"

#include <vector>

namespace tessara::postgfx {

class SectionDisplay final : public PostDisplay {
public:
    explicit SectionDisplay(PostModel& model) : PostDisplay(model) {}

    /// Takes the plane and the frame coordinates of the nodes; the section appears with an offset. A zero normal or
    /// reference direction changes nothing.
    void setSectionPlane(const Xyz& point, const Xyz& normal, const Xyz& reference);
    /// Sections the mesh this far along the normal, and clips the section by the cuts. Nothing without a plane.
    void setSectionOffset(double offset);
    /// Sections at offset 0, without the cuts.
    void sectionAtPlane();
    /// Follows new coordinates: the plane again, then the section at the offset last set, if any.
    void refresh();

    void drawDisplay(PostRenderer& renderer, std::int32_t mode, const double* offset) override;
    std::int32_t kind() const override { return post_display::kSection; }

    bool hasPlane() const { return hasPlane_; }
    const Xyz& point() const { return point_; }
    const Xyz& unitNormal() const { return normal_; }
    const Xyz& reference() const { return reference_; }
    std::vector<double>& frameCoordinates() { return frameCoordinates_; }
    PolygonList& polygons() { return polygons_; }
    const PolygonList& polygons() const { return polygons_; }

private:
    void section(double offset);
    void sectionElement(std::int32_t element, double offset);

    bool hasPlane_ = false;
    /// Whether an offset was set since the plane.
    bool hasOffset_ = false;
    PlaneFrame frame_;
    Xyz point_{};
    Xyz normal_{};
    Xyz reference_{};
    double offset_ = 0.0;
    std::vector<double> frameCoordinates_;
    /// Per element, the nodes with the largest and the smallest height.
    std::vector<std::array<std::int32_t, 2>> extremeNodes_;
    PolygonList polygons_;
};

} // namespace tessara::postgfx
