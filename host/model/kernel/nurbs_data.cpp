/*
 * Copies a B-spline curve or surface into plain arrays of points, weights and knots behind the
 * engine's interfaces. Each `nurbsData` overload builds a `CurveData` or `SurfaceData`, whose
 * constructor does all the copying, so later calls read members and never go back to the spline.
 * For a surface it also works out which sides shrink to a point. Knot tolerances are computed from
 * the copied knots at each request.
 */
#include "host/model/kernel/nurbs_data.h"

#include "host/model/kernel/coordinates.h"

#include <Bnd_Box.hxx>
#include <algorithm>
#include <vector>

namespace tessara::host {
namespace {

std::vector<double> toVector(const TColStd_Array1OfReal& values) {
    return {values.begin(), values.end()};
}

// A tenth of the smallest gap between distinct neighbouring knots, but at most 1e-9. Repeated
// knots are passed over, because their zero gap would make the tolerance zero. Knots 0, 0, 5e-9,
// 1, 1 give 5e-10; knots 0, 0, 1, 1 give 1e-9.
double toleranceFor(const std::vector<double>& knots) {
    double tolerance = 1e-9;
    for (std::size_t i = 1; i < knots.size(); ++i)
        if (knots[i] > knots[i - 1])
            tolerance = std::min(tolerance, (knots[i] - knots[i - 1]) / 10);
    return tolerance;
}

class CurveData final : public QelNurbsCurveData {
public:
    // `KnotSequence` repeats each knot by its multiplicity, so a clamped cubic with 4 poles gives
    // 8 knots. Whether the curve is closed is the caller's word; the spline is not asked.
    CurveData(const Geom_BSplineCurve& spline, bool isClosed)
        : flags_{.rational = spline.IsRational(), .closed = isClosed}, degree_(spline.Degree()),
          knots_(toVector(spline.KnotSequence())) {
        for (int i = 1; i <= spline.NbPoles(); ++i) {
            points_.push_back(toXyz(spline.Pole(i)));
            weights_.push_back(spline.Weight(i));
        }
    }

    Flags curveFlags() const override { return flags_; }
    Arrays curveArrays() const override { return {degree_, points_, weights_, knots_}; }
    double knotTolerance() const override { return toleranceFor(knots_); }

private:
    Flags flags_;
    int degree_;
    std::vector<Xyz> points_;
    std::vector<double> weights_;
    std::vector<double> knots_;
};

/// The diagonal of the box about the control points in the given rows and columns.
double extentOf(const Geom_BSplineSurface& spline, int firstU, int lastU, int firstV, int lastV) {
    Bnd_Box box;
    for (int i = firstU; i <= lastU; ++i)
        for (int j = firstV; j <= lastV; ++j)
            box.Add(spline.Pole(i, j));
    return std::sqrt(box.SquareExtent());
}

// A surface whose last row of poles alone falls together, like a cone ending in its apex, gets 1;
// if the first row does so too, it gets 0.
int sideCode(bool firstCollapses, bool lastCollapses) {
    constexpr int kBoth = 0, kLastOnly = 1, kFirstOnly = 2;
    if (firstCollapses)
        return lastCollapses ? kBoth : kFirstOnly;
    return lastCollapses ? kLastOnly : QelNurbsSurfData::kNoCollapsedSide;
}

QelNurbsSurfData::Flags flagsOf(const Geom_BSplineSurface& spline) {
    constexpr double kRelativeTolerance = 1e-6;
    const int countU = spline.NbUPoles(), countV = spline.NbVPoles();
    // Measured against the whole control net, so the test does not depend on the part's size: with
    // a diagonal of 100, a side counts as collapsed up to 0.0001.
    const double tolerance = kRelativeTolerance * extentOf(spline, 1, countU, 1, countV);
    const auto collapsesAtU = [&](int i) { return extentOf(spline, i, i, 1, countV) <= tolerance; };
    const auto collapsesAtV = [&](int j) { return extentOf(spline, 1, countU, j, j) <= tolerance; };
    return {.rationalU = spline.IsURational(),
            .rationalV = spline.IsVRational(),
            .closedU = spline.IsUClosed(),
            .closedV = spline.IsVClosed(),
            .sideCodeV = sideCode(collapsesAtV(1), collapsesAtV(countV)),
            .sideCodeU = sideCode(collapsesAtU(1), collapsesAtU(countU))};
}

class SurfaceData final : public QelNurbsSurfData {
public:
    explicit SurfaceData(const Geom_BSplineSurface& spline)
        : flags_(flagsOf(spline)), knotsU_(toVector(spline.UKnotSequence())),
          knotsV_(toVector(spline.VKnotSequence())) {
        for (int i = 1; i <= spline.NbUPoles(); ++i)
            for (int j = 1; j <= spline.NbVPoles(); ++j) {
                // V runs fastest: with 3 by 4 poles, `Pole(2, 3)` lands at index 1 * 4 + 2 = 6.
                // Weights must keep the same order.
                points_.push_back(toXyz(spline.Pole(i, j)));
                weights_.push_back(spline.Weight(i, j));
            }
        // Filled last, when the point and weight vectors are complete.
        arrays_ = {spline.NbUPoles(), spline.NbVPoles(), spline.UDegree(), spline.VDegree(),
                   points_,           weights_,          knotsU_,          knotsV_};
    }
    SurfaceData(const SurfaceData&) = delete;
    SurfaceData& operator=(const SurfaceData&) = delete;

    Flags surfaceFlags() const override { return flags_; }
    Arrays surfaceArrays() const override { return arrays_; }
    Tolerance surfaceTolerance() const override { return {toleranceFor(knotsU_), toleranceFor(knotsV_)}; }

private:
    Flags flags_;
    std::vector<Xyz> points_;
    std::vector<double> weights_;
    std::vector<double> knotsU_;
    std::vector<double> knotsV_;
    Arrays arrays_;
};

} // namespace

std::unique_ptr<QelNurbsCurveData> nurbsData(const Geom_BSplineCurve& spline, bool isClosed) {
    return std::make_unique<CurveData>(spline, isClosed);
}

std::unique_ptr<QelNurbsSurfData> nurbsData(const Geom_BSplineSurface& spline) {
    return std::make_unique<SurfaceData>(spline);
}

} // namespace tessara::host
