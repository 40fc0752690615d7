#pragma once

#include "host/solver/problem.h"

#include <span>

namespace tessara::host {

/// How one node moves: displacement = offset + the sum of direction(k) times the value of unknown[k].
struct NodeMotion {
    static constexpr int kHeld = -1;

    Mat3 directions = Mat3::Identity();
    std::array<int, 3> unknown{kHeld, kHeld, kHeld};
    Vec3 offset = Vec3::Zero();
    /// Whether a support or a pin acts on the node. Otherwise its directions are the global axes, and its offset 0.
    bool supported = false;
};

/// The unknowns that are left when the supports are built in, numbered in a given order of the nodes: a node's own
/// unknowns are consecutive, and one that a pin shares goes with the last of its nodes. A node of no element has none.
class Unknowns {
public:
    /// `nodeOrder` holds every node once. Throws `NoSolution` when the supports contradict each other or leave the
    /// body free to move.
    Unknowns(const Problem& problem, std::span<const int> nodeOrder);

    int count() const { return count_; }
    int nodeCount() const { return static_cast<int>(motions_.size()); }
    const NodeMotion& motion(int node) const { return motions_[node]; }

    /// The work-equivalent of nodal forces on the unknowns.
    Eigen::VectorXd reduce(const NodalVectors& forces) const;
    /// The nodes' displacements with every support at rest.
    NodalVectors expand(const Eigen::VectorXd& values) const;
    /// The same with the prescribed displacements.
    NodalVectors displacements(const Eigen::VectorXd& values) const;

private:
    std::vector<NodeMotion> motions_;
    int count_ = 0;
};

} // namespace tessara::host
