#include "mesher/loads/transfer/nodal_loads.h"

#include "mesher/loads/transfer/node_frame.h"

namespace tessara::mesher {

namespace {

/// The sine of the angle below which a direction counts as held already. It is far above the noise of a normal that
/// has been through a frame's angles, and far below any corner that is meant.
constexpr double kHeldAlreadySine = 1e-4;
/// A local axis whose cosine with a global one is no greater has no share in it.
constexpr double kLeastAxisShare = 1e-8;

Matrix3X3 frameOf(const NodalLoadTable& table, std::int32_t node) {
    return rotationFromAngles(table.getNodeFrame(node).value_or(Xyz{}));
}

} // namespace

void addForce(NodalLoadTable& table, std::int32_t node, const Vector3& force) {
    const std::optional<Xyz> angles = table.getNodeFrame(node);
    const Vector3 local = angles ? rotateTransposed(rotationFromAngles(*angles), force) : force;
    table.setForce(node, (local + Vector3(table.getForce(node).value_or(Xyz{}))).copyOut());
}

void fixNode(NodalLoadTable& table, std::int32_t node) {
    table.constrainX(node, 0.0);
    table.constrainY(node, 0.0);
    table.constrainZ(node, 0.0);
}

// The prescribed components make one global vector, and every local axis that a prescribed one reaches takes that
// vector's local component. Turning them one at a time would let a later component overwrite an earlier one on an
// axis that both reach, and hold that axis at a share of only one of them.
void prescribeDisplacement(NodalLoadTable& table, std::int32_t node, const FlaggedVector& displacement) {
    const Matrix3X3 frame = frameOf(table, node);
    Vector3 global;
    std::array<bool, 3> held{};
    for (int k = 0; k < 3; ++k) {
        if (!displacement.has(k))
            continue;
        global[k] = displacement.values[k];
        for (int axis = 0; axis < 3; ++axis)
            held[axis] = held[axis] || std::abs(frame.row(k)[axis]) > kLeastAxisShare;
    }
    const Vector3 local = rotateTransposed(frame, global);
    for (int axis = 0; axis < 3; ++axis)
        if (held[axis])
            table.constrain(node, axis, local[axis]);
}

void setFrame(NodalLoadTable& table, std::int32_t node, const Vector3& x, const Vector3& z) {
    const Xyz angles = anglesOfAxes(x, z.cross(x), z);
    if (const std::optional<Xyz> force = table.getForce(node)) {
        const Vector3 global = rotateVector(frameOf(table, node), Vector3(*force));
        table.setForce(node, rotateTransposed(rotationFromAngles(angles), global).copyOut());
    }
    table.setNodeFrame(node, angles);
}

void holdFurtherDirection(NodalLoadTable& table, std::int32_t node, const Vector3& direction) {
    const Matrix3X3 frame = frameOf(table, node);
    if (table.isConstrainedY(node)) {
        // Local X and Y hold the plane of the earlier normals. A new one that lies in that plane, as the third face
        // of a chamfer does, is held already; holding Z as well would fix a node that may still slide.
        if (std::abs(direction.dot(frame.column(2))) > kHeldAlreadySine)
            table.constrainZ(node, 0.0);
        return;
    }
    const Vector3 x = frame.column(0);
    const Vector3 sliding = x.cross(direction);
    // A normal a rounding away from the held one would give a frame of noise, and hold a direction at random.
    if (sliding.length() < kHeldAlreadySine)
        return;
    setFrame(table, node, x, sliding.normalized());
    table.constrainY(node, 0.0);
}

} // namespace tessara::mesher
