/*
 * Stateless arithmetic on spans the caller owns, and area weights of a point against a triangle.
 * Span lengths are not checked against each other, so the caller must size them to match. Both
 * ways of weighting a point start from the same three cross products and differ in how they use
 * the normal.
 */
#include "mesher/foundation/numeric.h"

#include <cstring>
#include <numeric>

namespace tessara::mesher {
namespace {

// The three vectors add up to the doubled area vector of ABC wherever P lies. For A (0,0,0), B
// (1,0,0), C (0,1,0) and P (0.25,0.25,0) their z parts are 0.5, 0.25 and 0.25.
std::array<Vector3, 3> doubledAreaVectors(const Point3& a, const Point3& b, const Point3& c, const Point3& p) {
    const Vector3 toA = a - p, toB = b - p, toC = c - p;
    return {toB.cross(toC), toC.cross(toA), toA.cross(toB)};
}

} // namespace

double squaredDistanceN(std::span<const double> a, std::span<const double> b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += square(a[i] - b[i]);
    return sum;
}

bool divideBySquaredNorm(std::span<double> values) {
    // Taken before any value changes: {3, 4} gives 25 and becomes {0.12, 0.16}.
    const double sum = std::inner_product(values.begin(), values.end(), values.begin(), 0.0);
    if (sum == 0)
        return false;
    for (double& value : values)
        value /= sum;
    return true;
}

BoxBounds boundingBoxOfPoints(std::span<const Point3* const> points) {
    BoxBounds bounds = Box().toDoubles();
    for (const Point3* point : points)
        for (int axis = 0; axis < 3; ++axis) {
            // Minima sit in slots 0 to 2, maxima in 3 to 5.
            bounds[axis] = std::min(bounds[axis], point->component(axis));
            bounds[axis + 3] = std::max(bounds[axis + 3], point->component(axis));
        }
    return bounds;
}

void moveInts(std::span<const std::int32_t> source, std::span<std::int32_t> destination) {
    // An empty span may hold a null pointer, which memmove must not get even for zero bytes.
    if (!source.empty())
        std::memmove(destination.data(), source.data(), source.size_bytes());
}

void zeroInts(std::span<std::int32_t> values) {
    std::ranges::fill(values, 0);
}

void addArrays(std::span<const double> a, std::span<const double> b, std::span<double> c) {
    // Each slot is read before it is written, so c may be the same array as a or b.
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = a[i] + b[i];
}

void fillStrided(std::span<double> values, int stride, int count, double value) {
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i) * stride] = value;
}

std::array<double, 3> areaCoordinates(const Point3& a, const Point3& b, const Point3& c, const Point3& p,
                                      const Vector3& normal, double totalArea) {
    std::array<double, 3> coordinates{};
    std::ranges::transform(doubledAreaVectors(a, b, c, p), coordinates.begin(), [&](const Vector3& area) {
        // The full length counts and the normal gives only the sign, so its own length is
        // irrelevant, and for P off the plane the shares need not add up to 1.
        const double share = 0.5 * area.length() / totalArea;
        return area.dot(normal) < 0 ? -share : share;
    });
    return coordinates;
}

std::array<double, 3> areaCoordinatesXY(const Point3& a, const Point3& b, const Point3& c, const Point3& p,
                                        double totalArea) {
    return areaCoordinates(a, b, c, p, {0, 0, 1}, totalArea);
}

std::array<double, 3> signedAreaWeights(const Point3& a, const Point3& b, const Point3& c, const Point3& p,
                                        const Vector3& normal, double scale) {
    const std::array<Vector3, 3> areas = doubledAreaVectors(a, b, c, p);
    // Here the normal's length does scale the result.
    return {areas[0].dot(normal) / scale, areas[1].dot(normal) / scale, areas[2].dot(normal) / scale};
}

} // namespace tessara::mesher
