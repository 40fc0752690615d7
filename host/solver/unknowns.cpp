#include "host/solver/unknowns.h"

#include "host/solver/restraint.h"

#include <algorithm>
#include <cmath>

namespace tessara::host {
namespace {

// Until the unknowns are numbered, a direction is held, the node's own, or shared with the pin of that index.
constexpr int kHeld = NodeMotion::kHeld;
constexpr int kOwn = -2;

/// A unit direction with less than this along a pin's axis counts as perpendicular to it.
constexpr double kPerpendicular = 1e-4;

void applySupport(const NodeSupport& support, NodeMotion& motion) {
    motion.supported = true;
    motion.directions = support.frame;
    for (int k = 0; k < 3; ++k) {
        if (const auto& held = support.held[k]; held) {
            motion.unknown[k] = kHeld;
            motion.offset += *held * support.frame.col(k);
        }
    }
}

/// Makes the node's axial displacement the pin's unknown, by eliminating its own direction that is nearest the axis.
/// False when no direction of its own has a part along the axis.
bool tieToPin(NodeMotion& motion, const Vec3& axis, int pin) {
    const Vec3 along = motion.directions.transpose() * axis;
    int pivot = -1;
    for (int k = 0; k < 3; ++k)
        if (motion.unknown[k] == kOwn && std::abs(along[k]) > (pivot < 0 ? kPerpendicular : std::abs(along[pivot])))
            pivot = k;
    if (pivot < 0)
        return false;
    const Vec3 slide = motion.directions.col(pivot) / along[pivot];
    motion.directions -= slide * along.transpose();
    motion.directions.col(pivot) = slide;
    motion.offset -= slide * axis.dot(motion.offset);
    motion.unknown[pivot] = pin;
    motion.supported = true;
    return true;
}

/// The axial displacement of a node that cannot be tied to a pin because supports prescribe it.
double prescribedSlide(const NodeMotion& motion, const Vec3& axis) {
    for (int k = 0; k < 3; ++k)
        if (motion.unknown[k] >= 0 && std::abs(axis.dot(motion.directions.col(k))) > kPerpendicular)
            throw NoSolution("two pins with different axes meet in a way that cannot be held");
    return axis.dot(motion.offset);
}

/// Ties the nodes of a pin together. One node that is held along the axis holds them all.
void applyPin(const Pin& pin, int index, std::vector<NodeMotion>& motions) {
    std::optional<double> slide;
    for (const int node : pin.nodes) {
        if (tieToPin(motions[node], pin.axis, index))
            continue;
        const double prescribed = prescribedSlide(motions[node], pin.axis);
        if (slide &&
            std::abs(*slide - prescribed) > kPerpendicular * std::max(std::abs(*slide), motions[node].offset.norm()))
            throw NoSolution("the nodes of a pin are given different axial displacements");
        slide = prescribed;
    }
    if (!slide)
        return;
    for (const int node : pin.nodes) {
        NodeMotion& motion = motions[node];
        for (int k = 0; k < 3; ++k) {
            if (motion.unknown[k] == index) {
                motion.unknown[k] = kHeld;
                motion.offset += *slide * motion.directions.col(k);
            }
        }
    }
}

int numberUnknowns(std::vector<NodeMotion>& motions, std::size_t pinCount, std::span<const int> nodeOrder) {
    std::vector<int> lastNodeOfPin(pinCount, kHeld);
    for (const int node : nodeOrder)
        for (const int unknown : motions[node].unknown)
            if (unknown >= 0)
                lastNodeOfPin[unknown] = node;

    int count = 0;
    std::vector<std::array<int, 3>> numbers(motions.size(), {kHeld, kHeld, kHeld});
    std::vector<int> unknownOfPin(pinCount, kHeld);
    for (const int node : nodeOrder) {
        for (int k = 0; k < 3; ++k) {
            if (const int unknown = motions[node].unknown[k]; unknown == kOwn)
                numbers[node][k] = count++;
            else if (unknown >= 0 && lastNodeOfPin[unknown] == node)
                unknownOfPin[unknown] = count++;
        }
    }
    for (const int node : nodeOrder)
        for (int k = 0; k < 3; ++k)
            if (int& unknown = motions[node].unknown[k]; unknown != kHeld)
                unknown = unknown == kOwn ? numbers[node][k] : unknownOfPin[unknown];
    return count;
}

} // namespace

Unknowns::Unknowns(const Problem& problem, std::span<const int> nodeOrder) : motions_(problem.nodes.size()) {
    for (const Tet10& element : problem.elements)
        for (const int node : element)
            motions_[node].unknown = {kOwn, kOwn, kOwn};
    for (const NodeSupport& support : problem.supports)
        applySupport(support, motions_[support.node]);

    const std::vector<Pin> pins = findPins(problem);
    requireRestraint(problem, pins);
    for (std::size_t i = 0; i < pins.size(); ++i)
        applyPin(pins[i], static_cast<int>(i), motions_);
    count_ = numberUnknowns(motions_, pins.size(), nodeOrder);
}

Eigen::VectorXd Unknowns::reduce(const NodalVectors& forces) const {
    Eigen::VectorXd reduced = Eigen::VectorXd::Zero(count_);
    for (std::size_t node = 0; node < forces.size(); ++node)
        for (int k = 0; k < 3; ++k)
            if (const int unknown = motions_[node].unknown[k]; unknown != kHeld)
                reduced[unknown] += motions_[node].directions.col(k).dot(forces[node]);
    return reduced;
}

NodalVectors Unknowns::expand(const Eigen::VectorXd& values) const {
    NodalVectors field(motions_.size(), Vec3::Zero());
    for (std::size_t node = 0; node < field.size(); ++node)
        for (int k = 0; k < 3; ++k)
            if (const int unknown = motions_[node].unknown[k]; unknown != kHeld)
                field[node] += values[unknown] * motions_[node].directions.col(k);
    return field;
}

NodalVectors Unknowns::displacements(const Eigen::VectorXd& values) const {
    NodalVectors field = expand(values);
    for (std::size_t node = 0; node < field.size(); ++node)
        field[node] += motions_[node].offset;
    return field;
}

} // namespace tessara::host
