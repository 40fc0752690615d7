/*
 * Tests sampled points against a line or a circle, with a tolerance that grows with their spread.
 * Both tests build the candidate from a few of the points and then check every point against it.
 * The points must not be empty.
 */
#include "host/model/kernel/shape_fit.h"

#include <algorithm>
#include <gp_Lin.hxx>

namespace tessara::host {

double fitTolerance(std::span<const gp_Pnt> points) {
    constexpr double kRelativeTolerance = 1e-6;
    double reach = 0;
    for (const gp_Pnt& point : points)
        reach = std::max(reach, point.Distance(points.front()));
    return kRelativeTolerance * reach;
}

bool areOnLine(std::span<const gp_Pnt> points) {
    const double tolerance = fitTolerance(points);
    const gp_Vec chord(points.front(), points.back());
    // Ends that coincide, as on a closed curve, give no direction for a line.
    if (chord.Magnitude() <= tolerance)
        return false;
    const gp_Lin line(points.front(), chord);
    return std::ranges::all_of(points, [&](const gp_Pnt& point) { return line.Distance(point) <= tolerance; });
}

std::optional<gp_Circ> circleThrough(std::span<const gp_Pnt> points) {
    // Thirds keep the three points apart on a closed curve too.
    const gp_Pnt& first = points.front();
    const gp_Vec a(first, points[points.size() / 3]), b(first, points[2 * points.size() / 3]);
    const gp_Vec normal = a ^ b;
    const double tolerance = fitTolerance(points);
    // Dividing by the length of `b` leaves the distance of `a`'s tip from the line along `b`, so
    // this rejects collinear points before the division by `normal` below.
    if (normal.Magnitude() <= tolerance * b.Magnitude())
        return std::nullopt;

    const gp_Vec toCentre =
        ((a.SquareMagnitude() * b - b.SquareMagnitude() * a) ^ normal) / (2 * normal.SquareMagnitude());
    // The X axis points from the centre to the first point, so angle zero lies there.
    const gp_Circ circle(gp_Ax2(first.Translated(toCentre), normal, -toCentre), toCentre.Magnitude());
    const auto isOnCircle = [&](const gp_Pnt& point) {
        const gp_Vec spoke(circle.Location(), point);
        return std::abs(spoke.Magnitude() - circle.Radius()) <= tolerance &&
               std::abs(spoke * gp_Vec(circle.Axis().Direction())) <= tolerance;
    };
    return std::ranges::all_of(points, isOnCircle) ? std::optional(circle) : std::nullopt;
}

} // namespace tessara::host
