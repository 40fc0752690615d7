#pragma once

// The few operations on points and vectors that drawing needs.

#include "interfaces/xyz.h"

#include <cmath>

namespace tessara::host {

inline Xyz operator+(const Xyz& a, const Xyz& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
inline Xyz operator-(const Xyz& a, const Xyz& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Xyz operator*(double f, const Xyz& a) {
    return {f * a[0], f * a[1], f * a[2]};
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
/// The zero vector stays zero.
inline Xyz normalised(const Xyz& a) {
    const double l = length(a);
    return l > 0 ? (1.0 / l) * a : a;
}

} // namespace tessara::host
