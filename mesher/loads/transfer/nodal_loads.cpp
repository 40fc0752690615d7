#include "mesher/loads/transfer/nodal_loads.h"

#include "mesher/loads/transfer/node_frame.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

namespace tessara::mesher {

namespace {

/// The sine of the angle below which a direction counts as held already. It is far above the noise of a normal that
/// has been through a frame's angles, and far below any corner that is meant.
constexpr double kHeldAlreadySine = 1e-4;
/// A local axis whose part in the span of a node's holds, or across it, is no greater has none.
constexpr double kLeastAxisShare = 1e-8;
/// Holds of one node that ask for motions further apart than this share of their size disagree. A displacement along
/// a turned sliding face, given to three or four digits, asks for that much motion across it: the earlier hold, the
/// support's, then stands, and the node moves by no more than that share otherwise than the values say.
constexpr double kAgreement = 1e-4;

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

namespace {

/// A direction of unit length that a node is held along, and how far it moves along it.
struct Hold {
    Vector3 direction;
    double value = 0.0;
};

/// The span of a node's holds: an orthonormal basis of it, drawn from the holds in their order, and the one motion
/// within it that meets every hold.
struct HeldSpan {
    std::vector<Vector3> basis;
    Vector3 motion;

    /// The part of `direction` across the span.
    Vector3 across(const Vector3& direction) const {
        Vector3 rest = direction;
        for (const Vector3& axis : basis)
            rest -= axis * axis.dot(rest);
        return rest;
    }
};

/// Nothing when the holds ask for motions that no one motion gives. A hold that lies within a sine of
/// kHeldAlreadySine of those before it adds no direction, as at a chamfer, and must ask for what they give there: up
/// to that sine times the motion, and the rounding of the values.
std::optional<HeldSpan> spanOf(std::span<const Hold> holds) {
    HeldSpan span;
    double scale = 0.0;
    for (const Hold& hold : holds) {
        scale = std::max(scale, std::abs(hold.value));
        const Vector3 rest = span.across(hold.direction);
        const double sine = rest.length();
        if (sine <= kHeldAlreadySine)
            continue;
        // The new axis is across every earlier hold's direction, within rounding or the sine above, so moving along
        // it keeps what they ask for.
        const Vector3 axis = rest / sine;
        span.motion += axis * ((hold.value - hold.direction.dot(span.motion)) / sine);
        span.basis.push_back(axis);
    }
    scale = std::max(scale, span.motion.length());
    for (const Hold& hold : holds) {
        const double allowed = span.across(hold.direction).length() * span.motion.length() + kAgreement * scale;
        if (!(std::abs(hold.value - hold.direction.dot(span.motion)) <= allowed))
            return std::nullopt;
    }
    return span;
}

/// Whether every axis of the frame lies in the span or across it, so that the axes in it hold exactly the span.
bool fitsSpan(const Matrix3X3& frame, const HeldSpan& span, std::array<bool, 3>& inSpan) {
    for (int k = 0; k < 3; ++k) {
        const Vector3 axis = frame.column(k);
        const double across = span.across(axis).length();
        inSpan[k] = across <= kLeastAxisShare;
        if (!inSpan[k] && (axis - span.across(axis)).length() > kLeastAxisShare)
            return false;
    }
    return true;
}

/// A frame that keeps the node's held axes where they are and puts the span's further directions on its free axes,
/// then the directions across the span.
Matrix3X3 frameForSpan(const Matrix3X3& frame, const std::array<bool, 3>& wasHeld, const HeldSpan& span) {
    // The held axes are orthonormal, so they open the span's basis as they are.
    std::vector<Vector3> freeAxes(span.basis.begin() + std::ranges::count(wasHeld, true), span.basis.end());
    if (span.basis.size() == 1) {
        const Vector3 across = perpendicularTo(span.basis[0]);
        freeAxes.push_back(across);
        freeAxes.push_back(span.basis[0].cross(across));
    } else if (span.basis.size() == 2) {
        freeAxes.push_back(span.basis[0].cross(span.basis[1]).normalized());
    }
    std::array<Vector3, 3> columns;
    int lastFree = 0;
    for (int k = 0, next = 0; k < 3; ++k) {
        if (wasHeld.at(k)) {
            columns.at(k) = frame.column(k);
        } else {
            columns.at(k) = freeAxes.at(next++);
            lastFree = k;
        }
    }
    // Right-handed, as the frame's angles can only give; the sign of an axis changes neither span.
    if (columns[0].dot(columns[1].cross(columns[2])) < 0.0)
        columns.at(lastFree) = -columns.at(lastFree);
    return Matrix3X3::fromRows({columns[0].x, columns[1].x, columns[2].x}, {columns[0].y, columns[1].y, columns[2].y},
                               {columns[0].z, columns[1].z, columns[2].z});
}

} // namespace

// The node keeps what it holds already, a support's normal say, and holds the displacement's axes at their values as
// well, and no more: its frame is turned, where it must be, so that its held axes span exactly both, and each is held
// at the one motion that meets them. Writing the global components onto every local axis that they reach would hold a
// turned frame along more than was asked, or an axis at a share of its value.
bool prescribeDisplacement(NodalLoadTable& table, std::int32_t node, const FlaggedVector& displacement) {
    const Matrix3X3 frame = frameOf(table, node);
    std::vector<Hold> holds;
    std::array<bool, 3> wasHeld{};
    for (int k = 0; k < 3; ++k)
        if (const std::optional<double> held = table.getConstraint(node, k)) {
            wasHeld.at(k) = true;
            holds.push_back({frame.column(k), *held});
        }
    for (int k = 0; k < 3; ++k)
        if (displacement.has(k))
            holds.push_back({Vector3(k == 0, k == 1, k == 2), displacement.values[k]});
    const std::optional<HeldSpan> span = spanOf(holds);
    if (!span)
        return false;

    std::array<bool, 3> inSpan{};
    Matrix3X3 turned = frame;
    if (!fitsSpan(frame, *span, inSpan)) {
        turned = frameForSpan(frame, wasHeld, *span);
        setFrame(table, node, turned.column(0), turned.column(2));
        fitsSpan(turned, *span, inSpan);
    }
    for (int k = 0; k < 3; ++k)
        if (inSpan.at(k) && !wasHeld.at(k))
            table.constrain(node, k, span->motion.dot(turned.column(k)));
    return true;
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
