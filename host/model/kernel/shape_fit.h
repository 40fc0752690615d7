#pragma once

#include <gp_Circ.hxx>
#include <optional>
#include <span>

namespace tessara::host {

// Tells whether points, given in order along a curve, lie on a simpler one. Exporters write about ten digits,
// so a fit holds when it is far better than any modelled deviation yet far worse than their rounding.

/// How far from a fitted line or circle the points may lie.
double fitTolerance(std::span<const gp_Pnt> points);

/// Whether the points lie on the line through the first and the last.
bool areOnLine(std::span<const gp_Pnt> points);

/// The circle through all the points; they run counter-clockwise about its axis.
std::optional<gp_Circ> circleThrough(std::span<const gp_Pnt> points);

} // namespace tessara::host
