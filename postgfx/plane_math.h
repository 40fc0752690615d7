#pragma once

// Small vector arithmetic, and the frame of a plane in which heights above it are read.

#include "interfaces/xyz.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace tessara::postgfx {

inline Xyz minus(const Xyz& a, const Xyz& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline double dot(const Xyz& a, const Xyz& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Xyz cross(const Xyz& a, const Xyz& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double length(const Xyz& a) {
    return std::sqrt(dot(a, a));
}
inline bool isZero(const Xyz& a) {
    return a[0] == 0.0 && a[1] == 0.0 && a[2] == 0.0;
}
/// `a` divided by its length; `a` itself when that is 0.
inline Xyz unitOrZero(const Xyz& a) {
    const double l = length(a);
    return l == 0.0 ? a : Xyz{a[0] / l, a[1] / l, a[2] / l};
}

/// The orthonormal frame of a plane through `origin`: the third axis is the unit normal, the first lies along
/// reference x normal, the second completes a right-handed frame. A point's third frame coordinate is its signed
/// height above the plane.
class PlaneFrame {
public:
    /// False when the normal, or the reference crossed with it, is zero; the frame is then unusable.
    bool build(const Xyz& origin, const Xyz& normal, const Xyz& reference);

    Xyz toFrame(const Xyz& point) const {
        const Xyz d = minus(point, origin_);
        return {dot(axes_[0], d), dot(axes_[1], d), dot(axes_[2], d)};
    }
    /// The frame coordinates of every node, three doubles each.
    std::vector<double> frameCoordinates(const double* coordinates, std::int32_t nodeCount) const;

private:
    Xyz origin_{};
    Xyz axes_[3]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

} // namespace tessara::postgfx
