#pragma once

// What the solver works on. Everything is in SI and free of the engine's objects.

#include <Eigen/Core>
#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tessara::host {

using Vec3 = Eigen::Vector3d;
using Mat3 = Eigen::Matrix3d;

/// Corners, then the mid-side nodes of the edges 01, 12, 02, 03, 13, 23. Positively oriented.
using Tet10 = std::array<int, 10>;

/// One vector for each node, in global directions.
using NodalVectors = std::vector<Vec3>;

struct ElasticMaterial {
    double modulus = 0.0;
    double poissonRatio = 0.0;
    double density = 0.0;

    double shearModulus() const { return modulus / (2.0 * (1.0 + poissonRatio)); }
    double lameModulus() const { return 2.0 * shearModulus() * poissonRatio / (1.0 - 2.0 * poissonRatio); }
    /// The pressure that a unit of free expansion in each direction causes when it is prevented.
    double expansionModulus() const { return modulus / (1.0 - 2.0 * poissonRatio); }
};

struct NodeSupport {
    int node = 0;
    /// The columns are the local axes.
    Mat3 frame = Mat3::Identity();
    /// The prescribed displacement along each local axis that is held.
    std::array<std::optional<double>, 3> held;
};

/// A moment spread over the face that the nodes cover.
struct FaceMoment {
    Vec3 moment;
    std::vector<int> nodes;
};

struct Problem {
    NodalVectors nodes;
    std::vector<Tet10> elements;
    ElasticMaterial material;

    std::vector<NodeSupport> supports;
    /// The nodes of each pinned cylinder: held along their local X, the radius, and sharing one axial displacement.
    std::vector<std::vector<int>> pins;

    NodalVectors forces;
    std::vector<FaceMoment> moments;
    /// The body is pulled this way.
    Vec3 gravity = Vec3::Zero();
    Vec3 angularVelocity = Vec3::Zero();
    Vec3 axisPoint = Vec3::Zero();
    /// The strain of free expansion.
    double thermalStrain = 0.0;
};

/// The problem has no solution; the text tells the user why.
class NoSolution : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SolveStopped {};

/// Hears the percentage done, and throws `SolveStopped` to stop.
using SolveProgress = std::function<void(int percent)>;

} // namespace tessara::host
