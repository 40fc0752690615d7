#pragma once

// Cuts: planes that take away, from every display of the model, what lies on the side their normal points to, and
// leave a cap, the section of the mesh in the plane. The caps are drawn with the exterior faces.

#include "postgfx/polygon.h"
#include "postgfx/post_display.h"

#include <deque>
#include <vector>

namespace tessara::postgfx {

/// One cut: its plane, the heights of every node above it (in the plane's frame), and its cap.
struct CutPiece {
    Xyz point{};
    Xyz unitNormal{};
    Xyz reference{};
    /// unitNormal . point
    double planeOffset = 0.0;
    std::vector<double> frameCoordinates;
    PolygonList cap;
};

class CutDisplay final : public PostDisplay {
public:
    /// Planes closer than this in normal and offset are the same cut.
    static constexpr double kSamePlane = 1e-8;

    explicit CutDisplay(PostModel& model) : PostDisplay(model) {}

    /// Adds a cut unless its plane is there already or its normal or reference is zero.
    void addCut(const Xyz& point, const Xyz& normal, const Xyz& reference);
    /// Takes the newest cut away: the model is rebuilt and the others are made again. 0 without a cut or without
    /// coordinates.
    int removeLastCut();
    /// Forgets every cut.
    void reset() { cuts_.clear(); }

    /// Clips the polygons by each cut in turn.
    void clipByEveryCut(PolygonList& polygons) const;
    void clipByEveryCut(SegmentList& segments) const;

    void drawDisplay(PostRenderer& renderer, std::int32_t mode, const double* offset) override;
    std::int32_t kind() const override { return post_display::kCuts; }

    int cutCount() const { return static_cast<int>(cuts_.size()); }
    /// Newest first.
    const std::deque<CutPiece>& cuts() const { return cuts_; }

private:
    bool isKnown(const Xyz& unitNormal, double planeOffset) const;
    void addOutlines(const CutPiece& cut);
    void clipOtherDisplays(const CutPiece& cut);

    std::deque<CutPiece> cuts_;
};

} // namespace tessara::postgfx
