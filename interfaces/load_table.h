#pragma once

#include "interfaces/persistent_object.h"
#include "interfaces/xyz.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessara {

/// All that acts on one node. Displacements and the force are given along the axes of the node's frame.
struct NodalLoad {
    std::int32_t node = 0;
    /// The prescribed displacement of each component that is held.
    std::array<std::optional<double>, 3> displacement;
    std::optional<Xyz> force;
    /// Three angles in degrees: the columns of Rz(a0) Rx(a1) Ry(a2) are the local axes. Without it they are global.
    std::optional<Xyz> frame;

    bool operator==(const NodalLoad&) const = default;
};

/// A moment that is still to be spread over the nodes of a face.
struct MomentLoad {
    /// About the Z axis of the frame.
    double moment = 0.0;
    /// Angles as in NodalLoad::frame.
    Xyz frame{};
    std::vector<std::int32_t> nodes;
    /// The box around the face.
    Xyz boxMin{};
    Xyz boxMax{};

    bool operator==(const MomentLoad&) const = default;
};

/// An environment's loads and supports on the nodes of its mesh, in the drawing's units. Every setter replaces what
/// the node had, and a node is found in constant time.
class NodalLoadTable : public TSPersistentObject {
public:
    NodalLoadTable() : TSPersistentObject(ClassId::NodalLoadTable) {}

    /// Holds a component (0 to 2) of the node's frame at a displacement.
    virtual void constrain(std::int32_t node, int component, double displacement) = 0;
    void constrainX(std::int32_t node, double displacement) { constrain(node, 0, displacement); }
    void constrainY(std::int32_t node, double displacement) { constrain(node, 1, displacement); }
    void constrainZ(std::int32_t node, double displacement) { constrain(node, 2, displacement); }
    /// The displacement at which a component is held; nothing when it is free.
    virtual std::optional<double> getConstraint(std::int32_t node, int component) const = 0;
    bool isConstrainedY(std::int32_t node) const { return getConstraint(node, 1).has_value(); }

    virtual void setForce(std::int32_t node, const Xyz& force) = 0;
    virtual std::optional<Xyz> getForce(std::int32_t node) const = 0;
    virtual void setNodeFrame(std::int32_t node, const Xyz& angles) = 0;
    virtual std::optional<Xyz> getNodeFrame(std::int32_t node) const = 0;

    virtual void addMoment(MomentLoad moment) = 0;
    /// The nodes of a pin support, which share one displacement along the pin's axis.
    virtual void addNodeGroup(std::span<const std::int32_t> nodes) = 0;

    /// One entry for each node that was given anything, in the order in which the nodes were first met.
    virtual std::span<const NodalLoad> getNodalLoads() const = 0;
    virtual std::span<const MomentLoad> getMoments() const = 0;
    virtual std::span<const std::vector<std::int32_t>> getNodeGroups() const = 0;
};

} // namespace tessara
