#pragma once

#include "mesher/foundation/vector3.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

// Small array operations of the NURBS kernel. Where a template takes `Real`, that is a double or a vector of doubles.
namespace tessara::mesher {

inline double squaredDistance3(const Point3& p, const Point3& q) {
    return p.squaredDistance(q);
}

inline void fillInts(std::span<int> values, int value) {
    std::ranges::fill(values, value);
}
inline void zeroInts(std::span<int> values) {
    fillInts(values, 0);
}
inline void copyInts(std::span<const int> source, std::span<int> destination) {
    std::ranges::copy(source, destination.begin());
}

template <class Real>
void fillReals(std::span<Real> values, const Real& value) {
    std::ranges::fill(values, value);
}
template <class Real>
void zeroReals(std::span<Real> values) {
    fillReals(values, Real{});
}
template <class Real>
void copyReals(std::span<const Real> source, std::span<Real> destination) {
    std::ranges::copy(source, destination.begin());
}
template <class Real>
void scaleReals(std::span<Real> values, double factor) {
    for (Real& value : values)
        value = value * factor;
}

/// p := p + f (q - p). With f = 0, q is not read, so it may hold anything.
template <class Real>
void blendReals(Real& p, const Real& q, double f) {
    if (f != 0.0)
        p = p + (q - p) * f;
}

/// y := y + A x, where A has y.size() rows and x.size() columns and is stored column by column.
template <class Real>
void matVecProduct(std::span<const double> a, std::span<const Real> x, std::span<Real> y) {
    for (std::size_t column = 0; column < x.size(); ++column)
        for (std::size_t row = 0; row < y.size(); ++row)
            y[row] = y[row] + x[column] * a[column * y.size() + row];
}

/// (-1)^n.
constexpr int paritySign(int n) {
    return n % 2 == 0 ? 1 : -1;
}

/// 0!, 1!, ..., n!; exact up to 22!.
inline std::vector<double> factorials(int n) {
    std::vector<double> values{1.0};
    for (int i = 1; i <= n; ++i)
        values.push_back(i * values.back());
    return values;
}

} // namespace tessara::mesher
