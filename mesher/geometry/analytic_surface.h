#pragma once

#include "mesher/geometry/coord_system.h"
#include "mesher/geometry/geom_object.h"

namespace tessara::mesher {

/// What the closed-form surfaces share: a frame whose z axis is the surface's axis or normal.
class AnalyticSurface : public PersistentSurface {
public:
    bool isAnalytic() const final { return true; }
    const CoordSystem& frame() const { return frame_; }

protected:
    using PersistentSurface::PersistentSurface;

    /// Fails, with a message under the word `context`, for parameters more than a millionth outside the range.
    Status checkParameters(Uv uv, const char* context) const;

    /// Makes the normal agree with that of `face`, by comparing them in the middle of the host's parameter box.
    Status orientLike(const QelEntity& face);
    /// The same, at the host's point nearest to `reference`.
    Status orientLike(const QelEntity& face, const Point3& reference);

    /// The stored fields that the curved classes begin with: sense and frame.
    void savePlacement(TSArchive& archive) const;
    void restorePlacement(TSArchive& archive, int version);

    CoordSystem frame_;

private:
    Status orientAt(const QelEntity& face, const QelSurfaceGeom& hostSurface, Uv hostUv);
};

} // namespace tessara::mesher
