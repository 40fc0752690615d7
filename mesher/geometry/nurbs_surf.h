#pragma once

#include "mesher/foundation/box.h"
#include "mesher/foundation/gen_array.h"
#include "mesher/foundation/pointer_list.h"
#include "mesher/geometry/geom_object.h"
#include "mesher/nurbs/surf_eval.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tessara::mesher {

class SampleGrid;
struct GridSample;
struct FoldLines;

/// Through this interface nothing is stored: the surface is read from the host anew in every run.
class NurbsSurfData : public GeomDataInterface {
public:
    bool save(TSArchive&) const override { return true; }
    bool restore(TSArchive&, int) override { return true; }
    /// Two numbers kept for the framework's caller; the mesher does not read them.
    virtual std::array<double, 2> auxValues() const = 0;
};

/// A face that the host describes as a NURBS surface. Its natural normal is Su x Sv, not normalised. Parameters outside
/// the range are clamped into it. They need not be the host's: where the parameter lines are orthogonal and evenly
/// spread, one direction is stretched so that the rectangle has the proportions of the surface.
class NurbsSurf final : public PersistentSurface, public NurbsSurfData {
public:
    NurbsSurf() : PersistentSurface(ClassId::NurbsSurf) {}

    using PersistentSurface::evaluate;
    using PersistentSurface::project;
    using PersistentSurface::restore;
    using PersistentSurface::save;
    Status init(const QelEntity& face) override;
    Status evaluate(Uv uv, Point3& point) const override;
    Status evaluateNormal(Uv uv, Point3& point, Vector3& normal) const override;
    /// A search ends as soon as it comes within `distTol()` of the target.
    Status project(Uv start, const Point3& target, SurfacePoint& nearest) const override;
    UvRange parameterRange() const override { return range_; }
    SurfaceKind surfaceKind() const override { return SurfaceKind::Nurbs; }
    bool isAnalytic() const override { return false; }
    Status getSingularPoints(std::span<Point3> points) const override;
    int numSingularPoints() const override;
    bool isClosed() const override { return patches_.descriptor.closedCode.any(); }
    GeomType geomType() const override { return GeomType::NurbsSurface; }
    std::unique_ptr<Surface> clone() const override { return std::make_unique<NurbsSurf>(*this); }

    /// The point, its derivatives and the unit normal of the face, which is zero on a collapsed side.
    Status pointFrame(Uv uv, PointFrame& frame) const;
    /// The length of the parameter line along `direction` between `from` and `to`, in either order, on which the other
    /// parameter is `other`. The quadrature ignores the knots, so expect a few parts in a thousand.
    Status isoLength(SurfDirection direction, double from, double to, double other, double& length) const;

    /// Whether the parameter rectangle is a faithful image of the surface: nearly orthogonal and evenly spread
    /// parameter lines, no collapsed side, not closed.
    bool isSimple() const { return isSimple_; }
    CollapsedSides sideCode() const { return patches_.descriptor.sideCode; }
    ClosedCode closedCode() const { return patches_.descriptor.closedCode; }
    /// The values c, ascending, of the lines u = c (v = c) across which the normal turns by more than 75 degrees.
    const GenArray<double>& getUCreaseList() const { return uCreases_; }
    const GenArray<double>& getVCreaseList() const { return vCreases_; }
    /// The steps between the regular rows and columns of the sample grid.
    Uv gridSpacing() const;
    /// Parameters that differ by less than this are the same.
    double paramTol() const { return tolerances_.knotTol; }
    /// 1e-4 of the diagonal of the control net's box.
    double distTol() const { return tolerances_.distTol; }
    /// Makes every projection search the whole surface first, which helps across creases. It changes no geometry.
    void setFullSearchFirst(bool fullSearchFirst) const { fullSearchFirst_ = fullSearchFirst; }

    void setAuxValues(double a, double b) { auxValues_ = {a, b}; }
    std::array<double, 2> auxValues() const override { return auxValues_; }

private:
    /// Converts the surface and measures which sides collapse or coincide. `box` holds the control points.
    Status setUp(const ControlSurf& surf, const Box& box);
    Status orientLike(const QelEntity& face);
    bool isOnCollapsedSide(Uv uv) const;

    // The sample grid: nurbs_surf_grid.cpp.
    struct GridMeasures;
    Status buildSampleGrid(ControlSurf surf);
    Status sampleGrid(int rows, int columns, GridMeasures& measures);
    Status replaceGrid(int rows, int columns);
    Status reparametrise(ControlSurf& surf, GridMeasures& measures);
    Status insertCreaseLines(const GridMeasures& measures, const FoldLines& folds);

    // Projection: nurbs_surf_projection.cpp.
    class Projection;
    struct ProjCandidate {
        double dist2;
        const GridSample* sample; ///< Null for the caller's start.
    };

    std::shared_ptr<const SurfEval> evaluator_; ///< Made by the first set-up.
    PatchSurf patches_;
    UvRange range_;
    NurbsTolerances tolerances_;
    Box controlBox_;
    std::shared_ptr<const SampleGrid> grid_; ///< Never changed once built, so copies share it.
    GenArray<double> uCreases_;
    GenArray<double> vCreases_;
    bool isSimple_ = false;
    std::array<double, 2> auxValues_{};
    mutable bool fullSearchFirst_ = false;

    // Kept from one projection to the next for their storage only.
    mutable std::vector<ProjCandidate> candidates_;
    mutable PointerList<GridSample> binHits_;
};

} // namespace tessara::mesher
