/*
 * Derives outward unit planes from four corners, then decides from plane values alone whether a
 * segment meets the tetrahedron. Both ends' values must come from the same planes.
 */
#include "mesher/volume/tetra/tet_planes.h"

#include <algorithm>

namespace tessara::mesher {

std::array<double, 4> TetPlanes::valuesAt(const Point3& x) const {
    std::array<double, 4> values;
    for (std::size_t k = 0; k < 4; ++k)
        values[k] = normals[k].dot(asVector3(x)) - offsets[k];
    return values;
}

TetPlanes tetFacePlaneOffsets(const std::array<Point3, 4>& q, double reduction) {
    TetPlanes planes;
    planes.normals[0] = (q[1] - q[0]).cross(q[2] - q[0]).normalized();
    planes.normals[1] = (q[2] - q[3]).cross(q[1] - q[3]).normalized();
    planes.normals[2] = (q[0] - q[3]).cross(q[2] - q[3]).normalized();
    planes.normals[3] = (q[1] - q[3]).cross(q[0] - q[3]).normalized();
    // Plane 0 does not pass through q3, which the other three share, so it takes its offset from
    // q0.
    planes.offsets[0] = planes.normals[0].dot(asVector3(q[0])) - reduction;
    for (std::size_t k = 1; k < 4; ++k)
        planes.offsets[k] = planes.normals[k].dot(asVector3(q[3])) - reduction;
    return planes;
}

bool segmentIntersectsTet(const std::array<double, 4>& a, const std::array<double, 4>& b) {
    // Each value is linear along the segment, so ends strictly beyond one plane leave all of it
    // outside.
    for (std::size_t k = 0; k < 4; ++k)
        if (a[k] > 0.0 && b[k] > 0.0)
            return false;
    if (std::ranges::max(a) <= 0.0 || std::ranges::max(b) <= 0.0)
        return true;
    // Along the segment the largest of the four values is convex and piecewise linear, so that its least value lies
    // at an end or where two of the values are equal.
    std::array<double, 4> slope;
    for (std::size_t k = 0; k < 4; ++k)
        slope[k] = b[k] - a[k];
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = i + 1; j < 4; ++j) {
            // Equal slopes give no single crossing and would divide by zero below.
            if (slope[i] == slope[j])
                continue;
            // Values running 1 to -1 and -2 to 2 give t = (-2 - 1) / (-2 - 4) = 0.5, where both
            // are 0.
            const double t = (a[j] - a[i]) / (slope[i] - slope[j]);
            if (t < 0.0 || t > 1.0)
                continue;
            double largest = -HUGE_VAL;
            // Another value may exceed the equal pair, so all four count.
            for (std::size_t k = 0; k < 4; ++k)
                largest = std::max(largest, a[k] + slope[k] * t);
            if (largest <= 0.0)
                return true;
        }
    return false;
}

} // namespace tessara::mesher
