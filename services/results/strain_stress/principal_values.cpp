#include "services/results/strain_stress/principal_values.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace tessara::results {
namespace {

using Roots = std::array<double, 3>;

// Relative to the largest component.
constexpr double kZeroComponent = 1e-8;
constexpr double kZeroRoot = 1e-9;

/// The roots of the characteristic cubic, by the trigonometric method.
Roots generalRoots(const Tensor& tensor) {
    constexpr double kThird = 0.33333333333;
    constexpr double kOne27th = 0.037037037037;
    constexpr double kTwo27ths = 0.074074074074;
    constexpr double kThirdOfTurn = 2.0943951024;

    const auto [xx, yy, zz, xy, yz, zx] = tensor;
    const double a = -(xx + yy + zz);
    const double b = xx * yy + (xx + yy) * zz - xy * xy - yz * yz - zx * zx;
    const double c = -(xx * yy * zz - yz * yz * xx - zx * zx * yy - xy * xy * zz + 2.0 * xy * yz * zx);
    const double p = b - a * a * kThird;
    const double q = c + a * a * a * kTwo27ths - b * a * kThird;
    const double t = -p * p * p * kOne27th;
    const double cosine = t != 0.0 ? -0.5 * q / std::sqrt(std::abs(t)) : 1.0;
    const double angle = std::acos(cosine >= -1.0 ? std::min(cosine, 1.0) : -1.0) * kThird;
    const double radius = 2.0 * std::sqrt(std::abs(p * kThird));
    const auto root = [&](int k) { return radius * std::cos(angle + k * kThirdOfTurn) - a * kThird; };
    return {root(0), root(1), root(2)};
}

/// With z a principal direction, the other two roots lie on Mohr's circle.
Roots planeRoots(const Tensor& tensor) {
    using namespace tensor_column;
    const double centre = 0.5 * (tensor[kXX] + tensor[kYY]);
    const double halfDifference = 0.5 * (tensor[kXX] - tensor[kYY]);
    const double radius = std::sqrt(tensor[kXY] * tensor[kXY] + halfDifference * halfDifference);
    return {tensor[kZZ], std::abs(centre - radius) < kZeroRoot ? 0.0 : centre - radius, centre + radius};
}

} // namespace

PrincipalValues principalStressValues(const Tensor& stress) {
    PrincipalValues values{};
    double largest = 0.0;
    for (const double component : stress) {
        if (!std::isfinite(component)) {
            values.fill(std::numeric_limits<double>::quiet_NaN());
            return values;
        }
        largest = std::max(largest, std::abs(component));
    }
    // The roots are taken of the tensor scaled by its largest component, so a tensor of the smallest loads that a
    // study takes has them as exactly as any other: only one of zeros has none. A floor on the size of the tensor
    // would give 0 where its components are not.
    if (largest == 0.0)
        return values;

    Tensor scaled = stress;
    for (double& component : scaled)
        component = std::abs(component / largest) < kZeroComponent ? 0.0 : component / largest;
    const bool isPlane = scaled[tensor_column::kYZ] == 0.0 && scaled[tensor_column::kZX] == 0.0;
    Roots roots = isPlane ? planeRoots(scaled) : generalRoots(scaled);
    std::ranges::sort(roots, std::greater());

    const auto [s1, s2, s3] = roots;
    const double equivalent = std::sqrt(0.5 * ((s2 - s3) * (s2 - s3) + (s1 - s2) * (s1 - s2) + (s3 - s1) * (s3 - s1)));
    values = {s1, s2, s3, s1 - s3, equivalent, 0.5 * (s1 - s3)};
    for (double& value : values)
        value *= largest;
    return values;
}

PrincipalValues principalStrainValues(Tensor strain) {
    for (const int shear : {tensor_column::kXY, tensor_column::kYZ, tensor_column::kZX})
        strain[shear] *= 0.5;
    PrincipalValues values = principalStressValues(strain);
    values[principal_column::kMaxShear] = values[principal_column::kIntensity];
    return values;
}

} // namespace tessara::results
