#pragma once

#include "mesher/geometry/surface.h"

#include <vector>

namespace tessara::mesher {

/// A surface that the host evaluates, with the host's parameters and normals.
class QelSurf final : public Surface {
public:
    /// Takes `hostSurface`, which must outlive this. With a `gridSize` of 2 or more, that many points in each direction
    /// are kept as starts for projections.
    Status setUp(const QelSurfaceGeom& hostSurface, bool sense, int gridSize);

    Status init(const QelEntity& face) override;
    Status evaluate(Uv uv, Point3& point) const override;
    Status evaluateNormal(Uv uv, Point3& point, Vector3& normal) const override;
    Status project(Uv start, const Point3& target, SurfacePoint& nearest) const override;
    UvRange parameterRange() const override;
    SurfaceKind surfaceKind() const override { return SurfaceKind::HostEvaluated; }
    bool isAnalytic() const override { return false; }
    /// The host does not tell where its surface is singular.
    Status getSingularPoints(std::span<Point3> /*points*/) const override { return Status::Failed; }
    bool isClosed() const override { return true; }
    std::unique_ptr<Surface> clone() const override { return std::make_unique<QelSurf>(*this); }

    bool save(TSArchive& /*archive*/) const override { return true; }
    bool restore(TSArchive& /*archive*/, int /*version*/) override { return true; }
    int list(PrintFunction print) const override { return print("QelSurf::list\n"); }

private:
    struct Sample {
        Point3 point;
        float u;
        float v;
    };

    Status sampleGrid(int gridSize);
    Uv projectionStart(Uv given, const Point3& target) const;

    const QelSurfaceGeom* hostSurface_ = nullptr;
    UvRange hostBox_;
    std::vector<Sample> samples_;
};

} // namespace tessara::mesher
