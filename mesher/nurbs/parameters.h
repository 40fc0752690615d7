// The values in which curves and surfaces are addressed and in which they answer.
#pragma once

#include "interfaces/host_geometry.h"
#include "mesher/foundation/vector3.h"

#include <algorithm>

namespace tessara::mesher {

/// A closed range of one parameter; an unbounded side is an infinity.
struct Interval {
    double min = 0.0;
    double max = 0.0;

    double span() const { return max - min; }
    double middle() const { return (min + max) * 0.5; }
    double clamp(double t) const { return std::min(std::max(t, min), max); }
    /// Ends included; false for NaN.
    bool contains(double t) const { return min <= t && t <= max; }
    /// Each end moved outward by `fraction` of the span.
    Interval widened(double fraction) const { return {min - span() * fraction, max + span() * fraction}; }
};

inline Uv midway(Uv a, Uv b) {
    return {0.5 * (a.u + b.u), 0.5 * (a.v + b.v)};
}

/// A rectangle of surface parameters.
struct UvRange {
    Interval u;
    Interval v;

    Uv middle() const { return {u.middle(), v.middle()}; }
    Uv clamp(Uv uv) const { return {u.clamp(uv.u), v.clamp(uv.v)}; }
    bool contains(Uv uv) const { return u.contains(uv.u) && v.contains(uv.v); }
    UvRange widened(double fraction) const { return {u.widened(fraction), v.widened(fraction)}; }
};

/// A point of a curve with its parameter.
struct CurvePoint {
    double t = 0.0;
    Point3 point;
};

/// A point of a surface with its parameters.
struct SurfacePoint {
    Uv uv;
    Point3 point;
};

} // namespace tessara::mesher
