/*
 * Turns a clamped B-spline surface into polynomial patches by knot insertion. For each direction a
 * list of missing knots is made, given its spans and applied to the net, first along u, then along
 * v. Once the interior knots have multiplicity order - 1, the net can be read as Bezier patches,
 * which are changed to power coefficients one by one. Net and knots must change together, since
 * pole counts are taken from the knot vectors.
 */
#include "mesher/nurbs/surf_conversion.h"

#include "mesher/nurbs/power_basis.h"

#include <utility>

namespace tessara::mesher {
namespace {

std::vector<Homogeneous> insertPolesU(const ControlSurf& surf, std::span<const KnotInsertion> insertions) {
    const std::size_t countU = surf.uKnots.poleCount();
    std::vector<Homogeneous> net;
    for (std::size_t start = 0; start < surf.poles.size(); start += countU) {
        const auto row = insertPoles(surf.uKnots, insertions, std::span(surf.poles).subspan(start, countU));
        net.insert(net.end(), row.begin(), row.end());
    }
    return net;
}

std::vector<Homogeneous> insertPolesV(const ControlSurf& surf, std::span<const KnotInsertion> insertions) {
    const int countU = surf.uKnots.poleCount();
    const int countV = surf.vKnots.poleCount();
    std::vector<Homogeneous> net;
    std::vector<Homogeneous> column(countV);
    // A column is not contiguous, so it is gathered, refined and scattered back. In a net 4 wide,
    // refined pole j = 2 of column i = 3 goes to index 2 * 4 + 3 = 11.
    for (int i = 0; i < countU; ++i) {
        copyPoleBlock(surf.poles, countU, {i, 0, 1, countV}, column);
        const auto refined = insertPoles(surf.vKnots, insertions, column);
        // The first column sets the new size. The others get the same insertions, so resizing
        // again changes nothing and keeps what was written.
        net.resize(refined.size() * countU);
        for (std::size_t j = 0; j < refined.size(); ++j)
            net[j * countU + i] = refined[j];
    }
    return net;
}

bool isInBezierForm(const ControlSurf& surf, SurfDirection direction, double knotTol) {
    const auto missing = surfInsertionList(surf, direction, knotTol);
    return missing && missing->empty();
}

} // namespace

std::optional<std::vector<KnotInsertion>> surfInsertionList(const ControlSurf& surf, SurfDirection direction,
                                                            double knotTol) {
    if (checkSurfKnots(surf, direction, knotTol) != KnotFault::None)
        return std::nullopt;
    const int order = surf.knots(direction).order;
    const std::vector<KnotRun> runs = surfDistinctKnots(surf, direction, knotTol);
    if (!isDecomposable(runs, order))
        return std::nullopt;
    // With order 4, an interior knot of multiplicity 1 still lacks 3 - 1 = 2 insertions.
    return bezierInsertions(runs, order);
}

void locateSurfSpans(const ControlSurf& surf, SurfDirection direction, std::span<KnotInsertion> insertions,
                     double knotTol) {
    locateSpans(surf.knots(direction), insertions, knotTol);
}

void insertSurfKnotsU(ControlSurf& surf, std::span<const KnotInsertion> insertions) {
    // The poles go first, because insertPolesU needs the knot vector from before the insertion.
    surf.poles = insertPolesU(surf, insertions);
    surf.uKnots = withKnotsInserted(surf.uKnots, insertions);
    if (surf.box)
        surfControlBox(surf);
}

void insertSurfKnotsV(ControlSurf& surf, std::span<const KnotInsertion> insertions) {
    // The row width comes from uKnots, so an earlier insertion along u must have renewed both the
    // net and uKnots, as insertSurfKnotsU does.
    surf.poles = insertPolesV(surf, insertions);
    surf.vKnots = withKnotsInserted(surf.vKnots, insertions);
    if (surf.box)
        surfControlBox(surf);
}

bool insertSurfKnotU(ControlSurf& surf, double value, int multiplicity, double knotTol) {
    const auto insertion = insertionUpTo(surf.uKnots, value, multiplicity, knotTol);
    if (insertion)
        insertSurfKnotsU(surf, {&*insertion, 1});
    return insertion.has_value();
}

bool insertSurfKnotV(ControlSurf& surf, double value, int multiplicity, double knotTol) {
    const auto insertion = insertionUpTo(surf.vKnots, value, multiplicity, knotTol);
    if (insertion)
        insertSurfKnotsV(surf, {&*insertion, 1});
    return insertion.has_value();
}

std::optional<BezierSurf> surfReduceToBreakpoints(ControlSurf surf, double knotTol) {
    if (!isInBezierForm(surf, SurfDirection::U, knotTol) || !isInBezierForm(surf, SurfDirection::V, knotTol))
        return std::nullopt;
    // In this form 3 spans of order 4 have 3 * 3 + 1 = 10 poles, so the net is moved over
    // unchanged and only the repeated knots are dropped.
    return BezierSurf{.orderU = surf.uKnots.order,
                      .orderV = surf.vKnots.order,
                      .uBreakpoints = bezierBreakpoints(surf.uKnots),
                      .vBreakpoints = bezierBreakpoints(surf.vKnots),
                      .poles = std::move(surf.poles),
                      .descriptor = surf.descriptor};
}

PatchSurf surfBezierToPower(const BezierSurf& bezier) {
    const int orderU = bezier.orderU;
    const int orderV = bezier.orderV;
    const int spansU = static_cast<int>(bezier.uBreakpoints.size()) - 1;
    const int spansV = static_cast<int>(bezier.vBreakpoints.size()) - 1;
    const std::vector<double> toPowerU = bezierToPowerMatrix(orderU);
    const std::vector<double> toPowerV = bezierToPowerMatrix(orderV);
    const std::size_t patchSize = static_cast<std::size_t>(orderU) * orderV;

    PatchSurf result{orderU, orderV, bezier.uBreakpoints, bezier.vBreakpoints, {}, {}};
    copySurfDescriptor(bezier.descriptor, result.descriptor);
    result.coefficients.reserve(patchSize * spansU * spansV);
    std::vector<Homogeneous> block(patchSize);
    std::vector<Homogeneous> powersOfS(patchSize);
    for (int q = 0; q < spansV; ++q)
        for (int p = 0; p < spansU; ++p) {
            // Blocks start order - 1 poles apart because neighbours share an edge: with order 4
            // and 2 spans along u the net is 2 * 3 + 1 = 7 wide, and blocks begin at 0 and 3.
            copyPoleBlock(bezier.poles, spansU * (orderU - 1) + 1, {p * (orderU - 1), q * (orderV - 1), orderU, orderV},
                          block);
            // The first product converts along u, the second along v. The second reads powersOfS,
            // so block is free to take its result.
            blockProductLeft(toPowerU, orderU, block, powersOfS);
            blockProductRight(toPowerV, orderV, powersOfS, block);
            result.coefficients.insert(result.coefficients.end(), block.begin(), block.end());
        }
    return result;
}

std::optional<PatchSurf> nurbsSurfToPatches(ControlSurf surf, double knotTol) {
    auto alongU = surfInsertionList(surf, SurfDirection::U, knotTol);
    auto alongV = surfInsertionList(surf, SurfDirection::V, knotTol);
    if (!alongU || !alongV)
        return std::nullopt;
    // Spans belong to the knot vector they were located in. Those for v stay valid through the
    // insertion along u, which leaves vKnots alone.
    locateSurfSpans(surf, SurfDirection::U, *alongU, knotTol);
    locateSurfSpans(surf, SurfDirection::V, *alongV, knotTol);
    insertSurfKnotsU(surf, *alongU);
    insertSurfKnotsV(surf, *alongV);
    const auto bezier = surfReduceToBreakpoints(std::move(surf), knotTol);
    return bezier ? std::optional(surfBezierToPower(*bezier)) : std::nullopt;
}

} // namespace tessara::mesher
