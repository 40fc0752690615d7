#pragma once

#include "mesher/geometry/nurbs_surf.h"
#include "mesher/geometry/sample_grid.h"

#include <span>
#include <vector>

namespace tessara::mesher {

struct SampleMeasures {
    /// The largest of the principal curvatures' magnitudes, their product and their sum; infinite where the surface has
    /// no tangent plane.
    double curvatureMeasure = 0.0;
    /// The cosine of the angle between the parameter lines, without its sign.
    double skewMeasure = 1.0;
};

/// A surface with a collapsed side is not measured: it counts as flat and wholly skewed.
Status sampleMeasures(const NurbsSurf& surface, Uv uv, SampleMeasures& measures);

/// The lines u = c (v = c), ascending, where a knot is repeated as often as the degree, so that the surface is only
/// continuous there and may fold.
struct FoldLines {
    std::vector<double> u;
    std::vector<double> v;

    bool empty() const { return u.empty() && v.empty(); }
};

/// Of the interior knots, beyond `knotTol` of the ends.
FoldLines foldLinesOf(const KnotVector& uKnots, const KnotVector& vKnots, double knotTol);

/// Adds the parameter lines across which the normal turns by more than 75 degrees. They are looked for at the `folds`
/// and near those samples of the regular `grid` whose `curvatures` reach the threshold.
Status findCreaseLines(const NurbsSurf& surface, const SampleGrid& grid, std::span<const double> curvatures,
                       double threshold, const FoldLines& folds, GenArray<double>& uCreases,
                       GenArray<double>& vCreases);

} // namespace tessara::mesher
