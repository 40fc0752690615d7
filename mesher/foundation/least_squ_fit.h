#pragma once

#include "mesher/foundation/status.h"
#include "mesher/foundation/vector3.h"

#include <cstdint>
#include <span>

namespace tessara::mesher {

/// The linear function c0 + c1 x + c2 y + c3 z that fits values at points best in the least-squares sense.
class LeastSquFit {
public:
    /// Needs at least four points, and a value for each. So that coplanar points still give a regular system, point i
    /// is taken as shifted by 0.001 i along each axis, the sign alternating from one coordinate to the next.
    Status fit(std::span<const Point3* const> points, std::span<const double> values);
    /// The same with the points' addresses held as integers. No points at all leave the function as it is.
    Status fitFromAddresses(std::span<const std::uintptr_t> addresses, std::span<const double> values);

    double evaluate(double x, double y, double z) const {
        return coefficients_[0] + coefficients_[1] * x + coefficients_[2] * y + coefficients_[3] * z;
    }
    double evaluateAt(const Point3& point) const { return evaluate(point.x, point.y, point.z); }
    double evaluateAt(std::uintptr_t address) const { return evaluateAt(*reinterpret_cast<const Point3*>(address)); }

private:
    static constexpr int kTerms = 4;
    std::array<double, kTerms> coefficients_{};
};

} // namespace tessara::mesher
