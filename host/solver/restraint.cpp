#include "host/solver/restraint.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace tessara::host {
namespace {

/// A translation, then a rotation times the supports' extent.
using RigidMotion = Eigen::Matrix<double, 6, 1>;
using RigidMatrix = Eigen::Matrix<double, 6, 6>;

constexpr double kParallel = 1e-4;
/// The node frames are good to about 1e-5, and the test is on squares.
constexpr double kUnresisted = 1e-9;

/// The direction perpendicular to all radii; nothing when other supports hold every node further.
std::optional<Vec3> axisOf(const std::vector<int>& sortedNodes, const Problem& problem) {
    Mat3 spread = Mat3::Zero();
    for (const NodeSupport& support : problem.supports)
        if (support.held[0] && !support.held[2] && std::ranges::binary_search(sortedNodes, support.node) &&
            !support.held[1])
            spread += support.frame.col(0) * support.frame.col(0).transpose();
    if (spread.isZero())
        return std::nullopt;
    return Eigen::SelfAdjointEigenSolver<Mat3>(spread).eigenvectors().col(0);
}

/// Adds `other` to the pin when they are parallel and have a node in common.
bool absorb(Pin& pin, const Pin& other) {
    std::vector<int> both;
    std::ranges::set_union(pin.nodes, other.nodes, std::back_inserter(both));
    if (pin.axis.cross(other.axis).norm() > kParallel || both.size() == pin.nodes.size() + other.nodes.size())
        return false;
    pin.nodes = std::move(both);
    return true;
}

/// Measures positions from the centre of the supports, in units of their extent.
struct SupportFrame {
    Vec3 centre = Vec3::Zero();
    double extent = 0.0;

    explicit SupportFrame(const Problem& problem) {
        const double count = static_cast<double>(problem.supports.size());
        for (const NodeSupport& support : problem.supports)
            centre += problem.nodes[support.node] / count;
        for (const NodeSupport& support : problem.supports)
            extent = std::max(extent, (problem.nodes[support.node] - centre).norm());
        if (extent == 0.0)
            extent = 1.0;
    }

    /// Its product with a rigid motion is that motion's displacement of the point along the direction.
    RigidMotion probe(const Vec3& point, const Vec3& direction) const {
        return (RigidMotion() << direction, ((point - centre) / extent).cross(direction)).finished();
    }
};

std::string describe(const RigidMotion& motion) {
    const bool turns = motion.tail<3>().norm() > 0.1;
    Vec3 direction = (turns ? motion.tail<3>() : motion.head<3>()).normalized();
    direction *= direction.maxCoeff() < -direction.minCoeff() ? -1.0 : 1.0;
    // Adding zero turns a negative zero into a plain one.
    direction = (direction * 100.0).array().round() / 100.0 + 0.0;
    char text[64];
    std::snprintf(text, sizeof text, "%s (%g, %g, %g)", turns ? "turn about" : "slide along", direction.x(),
                  direction.y(), direction.z());
    return text;
}

} // namespace

std::vector<Pin> findPins(const Problem& problem) {
    std::vector<Pin> pins;
    for (std::vector<int> nodes : problem.pins) {
        std::ranges::sort(nodes);
        nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
        if (const auto axis = axisOf(nodes, problem)) {
            Pin pin{*axis, std::move(nodes)};
            std::erase_if(pins, [&](const Pin& earlier) { return absorb(pin, earlier); });
            pins.push_back(std::move(pin));
        }
    }
    return pins;
}

void requireRestraint(const Problem& problem, const std::vector<Pin>& pins) {
    const SupportFrame frame(problem);
    RigidMatrix resistance = RigidMatrix::Zero();
    const auto resist = [&](const RigidMotion& probe) { resistance += probe * probe.transpose(); };
    for (const NodeSupport& support : problem.supports)
        for (int k = 0; k < 3; ++k)
            if (support.held[k])
                resist(frame.probe(problem.nodes[support.node], support.frame.col(k)));
    for (const Pin& pin : pins)
        for (const int node : pin.nodes)
            resist(frame.probe(problem.nodes[node], pin.axis) - frame.probe(problem.nodes[pin.nodes[0]], pin.axis));

    const Eigen::SelfAdjointEigenSolver<RigidMatrix> motions(resistance);
    if (!(motions.eigenvalues()[0] > kUnresisted * motions.eigenvalues()[5]))
        throw NoSolution("the part can still move as a rigid body: it can " + describe(motions.eigenvectors().col(0)) +
                         "; add a support that holds this motion");
}

} // namespace tessara::host
