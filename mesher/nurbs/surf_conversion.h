#pragma once

#include "mesher/nurbs/surf_data.h"

#include <optional>
#include <span>
#include <vector>

// Knot insertion on surfaces, and the conversion to polynomial patches that is built on it.
namespace tessara::mesher {

/// What raises every interior knot of one direction to multiplicity order - 1, without spans. Nothing when the knots
/// are faulty or unclamped, or an interior one is repeated `order` times.
std::optional<std::vector<KnotInsertion>> surfInsertionList(const ControlSurf& surf, SurfDirection direction,
                                                            double knotTol);

void locateSurfSpans(const ControlSurf& surf, SurfDirection direction, std::span<KnotInsertion> insertions,
                     double knotTol);

/// Makes all the insertions in one pass over the net, without changing the surface.
void insertSurfKnotsU(ControlSurf& surf, std::span<const KnotInsertion> insertions);
void insertSurfKnotsV(ControlSurf& surf, std::span<const KnotInsertion> insertions);

/// Raises `value` to the given knot multiplicity; see insertionUpTo for when it fails.
[[nodiscard]] bool insertSurfKnotU(ControlSurf& surf, double value, int multiplicity, double knotTol);
[[nodiscard]] bool insertSurfKnotV(ControlSurf& surf, double value, int multiplicity, double knotTol);

/// A net of Bezier patches; neighbours share their edge rows.
struct BezierSurf {
    int orderU;
    int orderV;
    std::vector<double> uBreakpoints;
    std::vector<double> vBreakpoints;
    std::vector<Homogeneous> poles; ///< The u index runs fastest.
    SurfDescriptor descriptor;
};

/// Nothing unless every interior knot has multiplicity order - 1.
std::optional<BezierSurf> surfReduceToBreakpoints(ControlSurf surf, double knotTol);

PatchSurf surfBezierToPower(const BezierSurf& bezier);

/// Converts a clamped surface; nothing when surfInsertionList refuses either direction.
std::optional<PatchSurf> nurbsSurfToPatches(ControlSurf surf, double knotTol);

} // namespace tessara::mesher
