#pragma once

// Small calculations on numbers, coordinate arrays and triangles.

#include "mesher/foundation/box.h"
#include "mesher/foundation/vector3.h"

#include <concepts>
#include <cstdint>
#include <span>

namespace tessara::mesher {

constexpr double square(double x) {
    return x * x;
}

/// The largest and the smallest argument. Without any they answer the far end of their range; not-a-number is skipped.
constexpr double maxOfDoubles(std::convertible_to<double> auto... values) {
    return std::max({-HUGE_VAL, static_cast<double>(values)...});
}
constexpr double minOfDoubles(std::convertible_to<double> auto... values) {
    return std::min({HUGE_VAL, static_cast<double>(values)...});
}
inline constexpr int kHugeInt = 2000000000;
constexpr int maxOfInts(std::same_as<int> auto... values) {
    return std::max({-kHugeInt, values...});
}
constexpr int minOfInts(std::same_as<int> auto... values) {
    return std::min({kHugeInt, values...});
}

/// Over the length of the first array.
double squaredDistanceN(std::span<const double> a, std::span<const double> b);
inline double squaredDistance3(std::span<const double, 3> a, std::span<const double, 3> b) {
    return squaredDistanceN(a, b);
}
/// Divides by the sum of the squares, not by its root. False, and nothing changed, when that sum is 0.
bool divideBySquaredNorm(std::span<double> values);
/// Nulls are not allowed. No points give the empty box.
BoxBounds boundingBoxOfPoints(std::span<const Point3* const> points);

/// The arrays may overlap.
void moveInts(std::span<const std::int32_t> source, std::span<std::int32_t> destination);
void zeroInts(std::span<std::int32_t> values);
/// c = a + b, over the length of c.
void addArrays(std::span<const double> a, std::span<const double> b, std::span<double> c);
/// Sets `count` entries, `stride` apart.
void fillStrided(std::span<double> values, int stride, int count, double value);

/// The areas of the triangles PBC, PCA and PAB over `totalArea`, each negative when it faces away from the normal:
/// the barycentric coordinates of a point P in the plane of a triangle ABC of that area and normal.
std::array<double, 3> areaCoordinates(const Point3& a, const Point3& b, const Point3& c, const Point3& p,
                                      const Vector3& normal, double totalArea);
/// The same for a triangle that is counter-clockwise seen from +z.
std::array<double, 3> areaCoordinatesXY(const Point3& a, const Point3& b, const Point3& c, const Point3& p,
                                        double totalArea);
/// Twice the area vectors of PBC, PCA and PAB, each dotted with the normal and divided by the scale. With a unit
/// normal and twice the area as the scale they are the barycentric coordinates of P's projection into the plane.
std::array<double, 3> signedAreaWeights(const Point3& a, const Point3& b, const Point3& c, const Point3& p,
                                        const Vector3& normal, double scale);

} // namespace tessara::mesher
