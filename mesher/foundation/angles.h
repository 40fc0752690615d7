#pragma once

#include <array>
#include <numbers>

namespace tessara::mesher {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2 * kPi;
inline constexpr double kDegreesPerRadian = 180 / kPi;
inline constexpr double kRadiansPerDegree = kPi / 180;

/// The direction of (x, y) in degrees, in [-180, 180]. Within 1e-11 of the y axis or the negative x axis it is
/// exactly 90, -90 or 180; the origin gives 0.
double angleDegrees(double y, double x);

/// The angle in [-pi, pi] with that sine; only the sign of the cosine is used. Good to about 1e-8 near a right angle.
double angleFromSinCos(double sine, double cosine);

/// The same direction in [0, 2 pi]. An angle already there, or not finite, comes back unchanged.
[[nodiscard]] double wrapAngleTwoPi(double angle);
/// The same for [-pi, pi].
[[nodiscard]] double wrapAnglePi(double angle);

/// The angles a, in degrees, for which the row-major rotation matrix is Rz(a[0]) Rx(a[1]) Ry(a[2]). Where a[1] is a
/// right angle the other two turn about the same axis, and a[2] is 0.
std::array<double, 3> rotationToAngles(const std::array<double, 9>& m);

} // namespace tessara::mesher
