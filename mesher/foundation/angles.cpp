#include "mesher/foundation/angles.h"

#include <algorithm>
#include <cmath>

namespace tessara::mesher {
namespace {

/// Brings the angle into the closed turn that starts at `lowest`, by the fewest whole turns. It takes them at once:
/// one turn at a time would never bring an infinite angle in, and would gather rounding with every turn of a large one.
double wrapIntoTurn(double angle, double lowest) {
    const double highest = lowest + kTwoPi;
    if (!std::isfinite(angle) || (angle >= lowest && angle <= highest))
        return angle;
    const double rest = std::fmod(angle, kTwoPi);
    if (angle > highest)
        return rest > highest ? rest - kTwoPi : rest <= lowest ? rest + kTwoPi : rest;
    return rest < lowest ? rest + kTwoPi : rest;
}

} // namespace

double angleDegrees(double y, double x) {
    constexpr double kOnAxis = 1e-11;
    const double larger = std::max(std::abs(x), std::abs(y));
    if (larger <= 0)
        return 0;
    if (std::abs(x) / larger <= kOnAxis)
        return y > 0 ? 90 : -90;
    if (std::abs(y) / larger <= kOnAxis && x < 0)
        return 180;
    return std::atan2(y, x) * kDegreesPerRadian;
}

double angleFromSinCos(double sine, double cosine) {
    // Rounding can push a computed sine past 1.
    const double principal = std::asin(std::clamp(sine, -1.0, 1.0));
    if (cosine >= 0)
        return principal;
    return sine >= 0 ? kPi - principal : std::abs(principal) - kPi;
}

double wrapAngleTwoPi(double angle) {
    return wrapIntoTurn(angle, 0);
}
double wrapAnglePi(double angle) {
    return wrapIntoTurn(angle, -kPi);
}

std::array<double, 3> rotationToAngles(const std::array<double, 9>& m) {
    constexpr double kNearOne = 0.95;
    constexpr double kNearZero = 1e-5;
    if (std::abs(m[7]) >= kNearOne && std::abs(m[6]) <= kNearZero && std::abs(m[8]) <= kNearZero) {
        const double sign = m[7] > 0 ? 1 : -1;
        return {angleDegrees(sign * m[2], m[0]), sign * 90, 0};
    }

    // The last row is (-cos a1 sin a2, sin a1, cos a1 cos a2); the middle column starts (-sin a0 cos a1, cos a0 cos
    // a1).
    const double minusAboutY = angleDegrees(m[6], m[8]);
    const double cosine = std::cos(minusAboutY * kRadiansPerDegree);
    const double sine = std::sin(minusAboutY * kRadiansPerDegree);
    const double cosAboutX = std::abs(cosine) > 0.5 ? m[8] / cosine : m[6] / sine;
    const double sinAboutZ = -m[1] / cosAboutX;
    const double cosAboutZ = m[4] / cosAboutX;
    const bool undetermined = std::abs(sinAboutZ) <= kNearZero && std::abs(cosAboutZ) <= kNearZero && sine > kNearOne;
    return {undetermined ? 180 : angleDegrees(sinAboutZ, cosAboutZ), angleDegrees(m[7], cosAboutX), -minusAboutY};
}

} // namespace tessara::mesher
