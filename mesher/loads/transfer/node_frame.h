// The local frame of a node: a rotation whose columns are the local axes, stored as three angles in degrees.
#pragma once

#include "interfaces/xyz.h"
#include "mesher/foundation/matrix3x3.h"

namespace tessara::mesher {

/// Rz(angles[0]) Rx(angles[1]) Ry(angles[2]).
Matrix3X3 rotationFromAngles(const Xyz& angles);

/// The angles of the frame with these axes, which are of unit length, perpendicular and right-handed.
Xyz anglesOfAxes(const Vector3& x, const Vector3& y, const Vector3& z);

/// The local components of a global vector.
inline Vector3 rotateTransposed(const Matrix3X3& frame, const Vector3& global) {
    return frame.multiplyTransposed(global);
}

/// The global vector of local components.
inline Vector3 rotateVector(const Matrix3X3& frame, const Vector3& local) {
    return frame.multiply(local);
}

/// A unit vector at right angles to `direction`: in the xy plane, or along x when `direction` is along z.
Vector3 perpendicularTo(const Vector3& direction);

} // namespace tessara::mesher
