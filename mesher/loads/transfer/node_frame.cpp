/*
 * Converts a node's frame between three stored angles and its axes, and supplies a second axis
 * where only one direction is known.
 */
#include "mesher/loads/transfer/node_frame.h"

#include "mesher/foundation/angles.h"

namespace tessara::mesher {

Matrix3X3 rotationFromAngles(const Xyz& angles) {
    const auto cosine = [&angles](int i) { return std::cos(angles[i] * kRadiansPerDegree); };
    const auto sine = [&angles](int i) { return std::sin(angles[i] * kRadiansPerDegree); };
    const double c0 = cosine(0), c1 = cosine(1), c2 = cosine(2);
    const double s0 = sine(0), s1 = sine(1), s2 = sine(2);
    return Matrix3X3::fromRows({c0 * c2 - s0 * s1 * s2, -s0 * c1, c0 * s2 + s0 * s1 * c2},
                               {s0 * c2 + c0 * s1 * s2, c0 * c1, s0 * s2 - c0 * s1 * c2}, {-s2 * c1, s1, c1 * c2});
}

Xyz anglesOfAxes(const Vector3& x, const Vector3& y, const Vector3& z) {
    return rotationToAngles({x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z});
}

Vector3 perpendicularTo(const Vector3& direction) {
    // A direction along z has no xy part to turn, so normalize fails and the other formula serves:
    // (0, 0, 1) gives (-1, 0, 0).
    Vector3 across(-direction.y, direction.x, 0.0);
    return across.normalize() ? across : Vector3(-direction.z, 0.0, direction.x).normalized();
}

} // namespace tessara::mesher
