/*
 * Evaluates a rectangle of a surface and finds the point on it nearest to a target. The
 * constructor samples the surface on a grid sized by its control points. A search first descends
 * by Newton's method from the caller's guess, then from the grid cells that are local minima of
 * distance, and keeps the best foot. The distances and valleys are scratch buffers that each
 * search overwrites, so one object can serve only one search at a time.
 */
#include "host/model/kernel/free_form_surface.h"

#include <Adaptor3d_Curve.hxx>
#include <Bnd_Box.hxx>

namespace tessara::host {
namespace {

constexpr int kFewestCells = 12;
constexpr int kMostCells = 96;
constexpr int kCellsPerPole = 2;
constexpr int kMostStarts = 6;
constexpr int kMostSteps = 40;
// The full step is the first of these tries, so the shortest one tried is 1/2048 of it.
constexpr int kMostHalvings = 12;
constexpr double kOnSurface = 1e-9; ///< Of the size: so near that no other point can be much nearer.
constexpr double kLastStep = 1e-6;  ///< Of the box's sides: Newton's error after it is about its square.
// Of uu * vv: below this share the two directions are as good as parallel, and dividing by the
// determinant would blow the step up.
constexpr double kSingular = 1e-12;

// 4 poles give 12 cells, 20 give 40, and 100 give 96. A count of zero, for a shape without known
// poles, gives the fewest.
int cellsFor(int poles) {
    return std::clamp(kCellsPerPole * poles, kFewestCells, kMostCells);
}

int polesOf(const Adaptor3d_Curve& profile) {
    return profile.GetType() == GeomAbs_BSplineCurve ? profile.NbPoles() : 0;
}

/// How many control points shape the surface along u, or along v.
int polesAlong(const Adaptor3d_Surface& surface, bool alongU) {
    switch (surface.GetType()) {
    case GeomAbs_BSplineSurface:
    case GeomAbs_BezierSurface:
        return alongU ? surface.NbUPoles() : surface.NbVPoles();
    // An extrusion follows its profile along u and is straight along v; a revolution turns along u
    // and follows its profile along v.
    case GeomAbs_SurfaceOfExtrusion:
        return alongU ? polesOf(*surface.BasisCurve()) : 0;
    case GeomAbs_SurfaceOfRevolution:
        return alongU ? 0 : polesOf(*surface.BasisCurve());
    case GeomAbs_OffsetSurface:
        return polesAlong(*surface.BasisSurface(), alongU);
    default:
        return 0;
    }
}

/// Whether a parameter rests on an end of its span with the distance still falling beyond it.
bool isHeldAtEnd(const Span& span, double t, double slope) {
    return (t <= span.first && slope > 0) || (t >= span.last && slope < 0);
}

} // namespace

FreeFormSurface::FreeFormSurface(const Handle(Geom_Surface) & surface, const ParameterBox& box)
    : surface_(surface), box_(box), uCells_(cellsFor(polesAlong(surface_, true))),
      vCells_(cellsFor(polesAlong(surface_, false))) {
    Bnd_Box extent;
    // Samples are stored in the order of their cell numbers, since valleys() and nearest() use one
    // number for the sample, its distance and its cellMiddle().
    for (int cell = 0; cell < uCells_ * vCells_; ++cell)
        extent.Add(samples_.emplace_back(point(cellMiddle(cell))));
    size_ = std::sqrt(extent.SquareExtent());
    middleArea_ = areaVector(box_.middle()).Magnitude();
    squaredDistances_.resize(samples_.size());
}

gp_Vec FreeFormSurface::areaVector(const gp_XY& uv) const {
    gp_Pnt position;
    gp_Vec alongU, alongV;
    surface_.D1(uv.X(), uv.Y(), position, alongU, alongV);
    return alongU ^ alongV;
}

gp_Dir FreeFormSurface::normal(const gp_XY& uv) const {
    constexpr double kVanishing = 1e-7;
    const gp_XY inside = box_.clamp(uv);
    for (const double inwards : {0.0, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1.0}) {
        // At a pole the area vector vanishes and has no direction, so the point moves towards the
        // middle until it has one. On a sphere whose box runs from pole to pole, the first move of
        // 1e-6 already gives about 1.6e-6 of the middle's area, above the limit of 1e-7.
        const gp_Vec area = areaVector(inside + inwards * (box_.middle() - inside));
        if (area.Magnitude() > kVanishing * middleArea_ + gp::Resolution())
            return area;
    }
    return gp::DZ(); // Only a surface without any area comes here.
}

// Rows run along u and columns along v: with 12 cells each way, cell 30 is row 2, column 6, and
// its middle lies at 2.5/12 and 6.5/12 of the box.
gp_XY FreeFormSurface::cellMiddle(int cell) const {
    const int row = cell / vCells_;
    const int column = cell % vCells_;
    return box_.at((row + 0.5) / uCells_, (column + 0.5) / vCells_);
}

const std::vector<int>& FreeFormSurface::valleys(const gp_Pnt& target) const {
    std::ranges::transform(samples_, squaredDistances_.begin(),
                           [&](const gp_Pnt& sample) { return sample.SquareDistance(target); });
    const auto distance = [&](int cell) { return squaredDistances_[std::size_t(cell)]; };
    valleys_.clear();
    for (int i = 0; i < uCells_; ++i)
        for (int j = 0; j < vCells_; ++j) {
            const int cell = i * vCells_ + j;
            const double here = distance(cell);
            // The test is strict towards lower cells only, so a run of equal distances yields one
            // valley: of 4, 1, 1, 3 the first 1 passes and the second fails. Cells on the border
            // skip the neighbour they lack.
            if ((i == 0 || here < distance(cell - vCells_)) && (i == uCells_ - 1 || here <= distance(cell + vCells_)) &&
                (j == 0 || here < distance(cell - 1)) && (j == vCells_ - 1 || here <= distance(cell + 1)))
                valleys_.push_back(cell);
        }
    std::ranges::sort(valleys_, {}, [&](int cell) { return std::pair(distance(cell), cell); });
    valleys_.resize(std::min(valleys_.size(), std::size_t(kMostStarts)));
    return valleys_;
}

// Minimises half the squared distance: the slopes are its first derivatives, and uu, vv and mixed
// its second ones.
gp_XY FreeFormSurface::newtonStep(const gp_Pnt& target, const gp_XY& uv) const {
    gp_Pnt position;
    gp_Vec su, sv, suu, svv, suv;
    surface_.D2(uv.X(), uv.Y(), position, su, sv, suu, svv, suv);
    const gp_Vec away(target, position);
    const double slopeU = away * su, slopeV = away * sv;
    double uu = su * su + away * suu, vv = sv * sv + away * svv, mixed = su * sv + away * suv;
    // On a unit circle with the target 3 away through the centre, uu is 1 - 3 = -2, which marks a
    // maximum.
    if (uu <= 0 || uu * vv <= mixed * mixed) {
        // Beyond the centre of curvature Newton's step climbs; the tangent plane's never does.
        uu = su * su;
        vv = sv * sv;
        mixed = su * sv;
    }
    const bool movesU = uu > 0 && !isHeldAtEnd(box_.u, uv.X(), slopeU);
    const bool movesV = vv > 0 && !isHeldAtEnd(box_.v, uv.Y(), slopeV);
    const double determinant = uu * vv - mixed * mixed;
    if (movesU && movesV && determinant > kSingular * uu * vv) {
        const gp_XY step = gp_XY(mixed * slopeV - vv * slopeU, mixed * slopeU - uu * slopeV) / determinant;
        // If the joint step would leave the box at an end where the parameter already rests, that
        // parameter stays and the other takes its own step; clamping the joint step would give the
        // wrong move along the border.
        if (isHeldAtEnd(box_.u, uv.X(), -step.X()))
            return {0, -slopeV / vv};
        return isHeldAtEnd(box_.v, uv.Y(), -step.Y()) ? gp_XY(-slopeU / uu, 0) : step;
    }
    return {movesU ? -slopeU / uu : 0, movesV ? -slopeV / vv : 0};
}

FreeFormSurface::Foot FreeFormSurface::descend(const gp_Pnt& target, const gp_XY& start) const {
    const auto footAt = [&](const gp_XY& uv, bool isSettled) {
        return Foot{box_.clamp(uv), point(box_.clamp(uv)).SquareDistance(target), isSettled};
    };
    Foot foot = footAt(start, false);
    for (int steps = 0; steps < kMostSteps; ++steps) {
        gp_XY step = newtonStep(target, foot.uv);
        const double share = std::max(std::abs(step.X()) / box_.u.width(), std::abs(step.Y()) / box_.v.width());
        if (share < kLastStep)
            return footAt(foot.uv + step, true);
        // Caps the step at one full side of the box: a share of 4 is divided by 4, while a share
        // below 1 stays as it is.
        step /= std::max(share, 1.0);
        Foot next;
        // A new foot is infinitely far away, so at least one try is made. The negated comparison
        // also counts a distance that is not a number as no gain.
        for (int halvings = 0; halvings < kMostHalvings && !(next.squaredDistance < foot.squaredDistance); ++halvings) {
            next = footAt(foot.uv + step, false);
            step /= 2;
        }
        // No shorter step helps either. The foot stays unsettled, so nearest() will not skip a
        // valley on its account.
        if (!(next.squaredDistance < foot.squaredDistance))
            break;
        foot = next;
    }
    return foot;
}

gp_XY FreeFormSurface::nearest(const gp_Pnt& target, const gp_XY& guess) const {
    const double slack = kOnSurface * size_;
    // A guess outside the box, such as an infinite one, leaves the middle at infinite distance,
    // which any finite foot then beats.
    Foot best = box_.contains(guess) ? descend(target, guess) : Foot{box_.middle()};
    if (best.squaredDistance <= slack * slack)
        return best.uv;
    for (const int cell : valleys(target)) {
        const gp_XY start = cellMiddle(cell);
        const gp_XY apart = start - best.uv;
        // A valley is skipped only if the settled best foot lies in that very cell and is no
        // farther than its sample; the descent would most likely end there again.
        const bool isExplored = best.isSettled && best.squaredDistance <= squaredDistances_[std::size_t(cell)] &&
                                std::abs(apart.X()) * uCells_ < 0.5 * box_.u.width() &&
                                std::abs(apart.Y()) * vCells_ < 0.5 * box_.v.width();
        if (isExplored)
            continue;
        const Foot foot = descend(target, start);
        // A later foot must win by more than the slack, so that of two equal feet, as on either
        // side of a seam, the one reached from the guess stays.
        if (std::sqrt(foot.squaredDistance) < std::sqrt(best.squaredDistance) - slack)
            best = foot;
        if (best.squaredDistance <= slack * slack)
            break;
    }
    return best.uv;
}

} // namespace tessara::host
