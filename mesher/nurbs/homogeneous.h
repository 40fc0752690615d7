#pragma once

#include "mesher/foundation/vector3.h"

namespace tessara::mesher {

/// A control point or polynomial coefficient (w x, w y, w z, w). Control points of non-rational geometry have w = 1.
struct Homogeneous {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;

    static Homogeneous weighted(const Point3& point, double weight = 1.0) {
        return {weight * point.x, weight * point.y, weight * point.z, weight};
    }

    /// The first three coordinates as they stand, not divided by the weight.
    Vector3 xyz() const { return {x, y, z}; }
    Point3 euclidean() const { return {x / w, y / w, z / w}; }

    bool operator==(const Homogeneous&) const = default;
};

inline Homogeneous operator+(const Homogeneous& a, const Homogeneous& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline Homogeneous operator-(const Homogeneous& a, const Homogeneous& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline Homogeneous operator*(const Homogeneous& a, double s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}

} // namespace tessara::mesher
