// A placement that lines up with no global axis, worked out without the code under test.
#pragma once

#include "mesher/foundation/vector3.h"

#include <gtest/gtest.h>

#include <numbers>

namespace tessara::testing::oblique {

using mesher::Point3;
using mesher::Vector3;

// Shared by the geometry tests.
inline constexpr double pi = std::numbers::pi;
inline constexpr Point3 origin{3.0, -7.0, 2.0};
// The axes are exact unit vectors apart from rounding, as 4 + 9 + 36 = 49, and ex and ey are
// perpendicular, as 6 - 18 + 12 = 0. Their cross product ez is (6, 2, -3) / 7.
inline constexpr Vector3 ex{2.0 / 7, 3.0 / 7, 6.0 / 7};
inline constexpr Vector3 ey{3.0 / 7, -6.0 / 7, 2.0 / 7};
inline constexpr Vector3 ez = ex.cross(ey);

inline Point3 at(double x, double y, double z) {
    return origin + ex * x + ey * y + ez * z;
}

inline Point3 polar(double radius, double angle, double z = 0.0) {
    return at(radius * std::cos(angle), radius * std::sin(angle), z);
}

// The tolerance is an absolute distance. A NaN in either triple fails the comparison and so counts
// as not near.
inline ::testing::AssertionResult near(const mesher::Triple& a, const mesher::Triple& b, double tolerance = 1e-11) {
    if (asPoint3(a).distance(asPoint3(b)) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(a.copyOut()) << " is not "
                                         << ::testing::PrintToString(b.copyOut());
}

} // namespace tessara::testing::oblique
