/*
 * Checks static solves, vibration modes and topology optimisation against closed-form elasticity
 * and beam theory, and checks the messages with which impossible problems are refused. A test
 * starts from a block of tetrahedra, picks nodes by coordinate to hold or load, and compares what
 * comes back with a formula. Nodes have to be picked while the block is still straight, because
 * bending or turning it moves them off the planes that are searched. The memory test solves in
 * child processes, since the limit it sets is not lifted again.
 */
#include "host/solver/face_moment.h"
#include "host/solver/modes.h"
#include "host/solver/structure.h"
#include "host/solver/topology.h"
#include "tests/host/solver/block_problem.h"

#include <Eigen/Geometry>
#include <fstream>
#include <gmock/gmock.h>
#include <numbers>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace tessara::host {
namespace {

using namespace tessara::testing;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

const SolveProgress kQuiet = [](int) {};

/// A quarter of a ring round the z axis, with its bore pinned.
Problem pinnedQuarterRing() {
    // Until the mapping below, x is the distance from the bore, y the angle in radians and z the
    // height. The pin and its support frames are taken from these flat coordinates, so they must
    // come first.
    Problem problem = blockProblem({1, std::numbers::pi / 2, 1}, {2, 4, 2});
    problem.pins.push_back(nodesAt(problem, 0, 0.0));
    for (const int node : problem.pins[0])
        problem.supports.push_back({node, Mat3(Eigen::AngleAxisd(problem.nodes[node].y(), Vec3::UnitZ())), {0.0}});
    // The bore x = 0 lands on radius 1 and the outside on radius 2. Each support's first axis,
    // turned by the node's angle, then points along the radius, and only that component is held.
    for (Vec3& node : problem.nodes)
        node = Vec3((1 + node.x()) * std::cos(node.y()), (1 + node.x()) * std::sin(node.y()), node.z());
    return problem;
}

TEST(Static, CurvedElementsOnTurnedSupportsCarryStretchAndHeatExactly) {
    Problem problem = blockProblem({2, 1, 1}, {2, 2, 2});
    for (int axis = 0; axis < 3; ++axis)
        hold(problem, nodesAt(problem, axis, 0.0), axis);
    // 2e-3 over a length of 2 is a strain of 1e-3 along x.
    hold(problem, nodesAt(problem, 0, 2.0), 0, 2e-3);
    problem.thermalStrain = 4e-4;
    // The offset below is zero on every face of the block, so only inner nodes shift and elements
    // there get curved edges while the held faces stay flat. Turning nodes and support frames
    // alike keeps the supports normal to their faces.
    const Mat3 turn(Eigen::AngleAxisd(0.7, Vec3(1, 2, 3).normalized()));
    for (Vec3& node : problem.nodes)
        node = turn * (node + Vec3(1, -1, 1) * node.prod() * (Vec3(2, 1, 1) - node).prod());
    for (NodeSupport& support : problem.supports)
        support.frame = turn;
    // No element uses this node, so the solver has to cope with a row without stiffness. It is
    // expected to stay at zero and is left out of the comparison with the strain field.
    problem.nodes.emplace_back(9, 9, 9);

    const NodalVectors u = solveStatic(problem, kQuiet);
    // Of the 1e-3 along x, heat supplies 4e-4 and stress the other 6e-4, which narrows the block
    // by 0.3 times as much: 4e-4 - 1.8e-4 = 2.2e-4 sideways.
    const double lateral = 4e-4 - 0.3 * (1e-3 - 4e-4);
    const Mat3 strain = turn * Vec3(1e-3, lateral, lateral).asDiagonal() * turn.transpose();
    for (std::size_t i = 0; i + 1 < u.size(); ++i)
        EXPECT_LT((u[i] - strain * problem.nodes[i]).norm(), 1e-14);
    EXPECT_EQ(u.back(), Vec3::Zero());
}

TEST(Static, ABarStretchesUnderGravityAndRotation) {
    Problem problem = blockProblem({1, 1e-2, 1e-2}, {8, 1, 1});
    problem.material.poissonRatio = 0.0;
    clamp(problem, nodesAt(problem, 0, 0.0));
    const double compliance = kSteel.density / kSteel.modulus;
    // With the compliance density / modulus factored out, a bar of length 1 stretches by g / 2
    // under its weight and by omega squared / 3 when spun about its clamped end.
    for (const auto& [gravity, omega, tip] : {std::tuple{9.81, 0.0, 9.81 / 2}, {0.0, 100.0, 1e4 / 3}}) {
        problem.gravity = {gravity, 0, 0};
        problem.angularVelocity = {0, 0, omega};
        // The axis runs along z through the middle of the bar's width, so the 7 only slides the
        // point along the axis and must not change the result.
        problem.axisPoint = {0, 5e-3, 7};
        double mean = 0.0;
        const NodalVectors u = solveStatic(problem, kQuiet);
        // One cell across gives 3 x 3 nodes on the end face, hence the division by 9.
        for (const int node : nodesAt(problem, 0, 1.0))
            mean += u[node].x() / 9;
        EXPECT_NEAR(mean / (compliance * tip), 1.0, 1e-3);
    }
}

TEST(Static, AMomentArrivesWholeAndWithoutAResultant) {
    const Problem problem = blockProblem({1, 3, 1}, {1, 2, 2});
    NodalVectors forces(problem.nodes.size(), Vec3::Zero());
    addMomentForces(problem, {{1, 2, 3}, nodesAt(problem, 0, 1.0)}, forces);
    Vec3 resultant = Vec3::Zero(), moment = Vec3::Zero();
    for (std::size_t i = 0; i < forces.size(); ++i) {
        resultant += forces[i];
        // Moments are taken about the origin, which is as good as any point once the resultant is
        // zero.
        moment += problem.nodes[i].cross(forces[i]);
    }
    EXPECT_LT(resultant.norm(), 1e-12);
    EXPECT_LT((moment - Vec3(1, 2, 3)).norm(), 1e-12);
}

TEST(Static, APinSlidesAsOneUnlessOneOfItsNodesIsHeld) {
    for (const bool holdsOneNode : {false, true}) {
        Problem problem = pinnedQuarterRing();
        problem.gravity = {0, 0, 1e3};
        // The last node is the outer corner at the far end of the arc, not on the bore. Clamping
        // it stops the ring from turning about the pin and carries the load along z.
        clamp(problem, {static_cast<int>(problem.nodes.size()) - 1});
        // The ring's supports were added in the order of the pin's nodes, so this is the pin's
        // fourth node. Its frame is turned about z, so component 2 is still the global z, and the
        // whole pin has to follow to 1e-4.
        if (holdsOneNode)
            problem.supports[3].held[2] = 1e-4;
        const NodalVectors u = solveStatic(problem, kQuiet);
        EXPECT_GT(u[0].z(), 1e-6);
        for (const int node : problem.pins[0]) {
            EXPECT_NEAR(u[node].z(), holdsOneNode ? 1e-4 : u[0].z(), 1e-15);
            // The bore has radius 1, so this product is the radial displacement; sliding round the
            // pin stays free.
            EXPECT_NEAR(u[node].head<2>().dot(problem.nodes[node].head<2>()), 0.0, 1e-15);
        }
    }
}

TEST(Static, ABodyThatCanStillMoveIsRefusedWithTheMotion) {
    const auto refusal = [](const char* motion) { return ThrowsMessage<NoSolution>(HasSubstr(motion)); };
    Problem problem = pinnedQuarterRing();
    // Holding one node along z stops the sliding along the pin, which leaves the turn about it as
    // the only free motion.
    hold(problem, {static_cast<int>(problem.nodes.size()) - 1}, 2);
    EXPECT_THAT([&] { solveStatic(problem, kQuiet); }, refusal("turn about (0, 0, 1)"));

    problem = blockProblem({1, 1, 1}, {1, 1, 1});
    EXPECT_THAT([&] { solveStatic(problem, kQuiet); }, refusal("rigid body"));
    // Holding x on one face and z on another blocks all three rotations and two translations, so
    // only the slide along y is left.
    hold(problem, nodesAt(problem, 0, 0.0), 0);
    hold(problem, nodesAt(problem, 2, 0.0), 2);
    EXPECT_THAT([&] { solveModes(problem, 6, kQuiet); }, refusal("slide along (0, 1, 0)"));
}

TEST(Static, TellsNumbersBeyondTheArithmeticAndAnIllConditionedStiffnessFromAFreeBody) {
    struct Case {
        double modulus, poissonRatio, force;
        const char* message;
    };
    // In the second case modulus and force are both finite, but their quotient is not. The fourth
    // message starts midway, leaving open which numbers overflow. In the last, 1 - 2 * ratio is
    // 2e-13, so resistance to volume change is some 5e12 times that to shear.
    const Case cases[] = {
        {1e308, 0.3, 1.0, "the stiffness is not a finite number"},
        {1e-300, 0.3, 1e300, "the displacements are not finite numbers: the loads are too large"},
        {kSteel.modulus, 0.3, HUGE_VAL, "a load is not a finite number"},
        {kSteel.modulus, 0.3, 1e307, "are not finite numbers: the loads are too large"},
        {kSteel.modulus, 0.5 - 1e-13, 1e6, "the stiffness is ill-conditioned"},
    };
    for (const Case& c : cases) {
        Problem problem = blockProblem({4, 1, 1}, {4, 1, 1});
        problem.material.modulus = c.modulus;
        problem.material.poissonRatio = c.poissonRatio;
        // The clamp rules out rigid motion, so a refusal blaming a free body would be wrong in
        // each of these cases.
        clamp(problem, nodesAt(problem, 0, 0.0));
        problem.forces.assign(problem.nodes.size(), Vec3::Zero());
        for (const int node : nodesAt(problem, 0, 4.0))
            problem.forces[node] = Vec3(0, 0, c.force);
        EXPECT_THAT([&] { solveStatic(problem, kQuiet); }, ThrowsMessage<NoSolution>(HasSubstr(c.message)))
            << c.message;
    }
}

TEST(Static, AThinStripHeldAtOneEndBendsAsBeamTheorySays) {
    // A thousand times longer than it is thick: the stiffness spans many orders, and its product with the
    // displacements rounds to more than a ten-thousandth of the load, however exact the solution is.
    constexpr double kLength = 0.1, kWidth = 0.01, kThickness = 1e-4, kForce = 1e-3;
    Problem problem = blockProblem({kLength, kWidth, kThickness}, {100, 10, 1});
    problem.material.poissonRatio = 0.0;
    clamp(problem, nodesAt(problem, 0, 0.0));
    problem.forces.assign(problem.nodes.size(), Vec3::Zero());
    const std::vector<int> tip = nodesAt(problem, 0, kLength);
    for (const int node : tip)
        problem.forces[node].z() = -kForce / static_cast<double>(tip.size());

    const NodalVectors u = solveStatic(problem, kQuiet);
    double mean = 0.0;
    for (const int node : tip)
        mean += u[node].z() / static_cast<double>(tip.size());
    // The expected deflection is F L^3 / (3 E I): with I = 8.33e-16 that is about 1.9e-3 at the
    // tip.
    const double inertia = kWidth * std::pow(kThickness, 3) / 12;
    EXPECT_NEAR(mean / (-kForce * std::pow(kLength, 3) / (3 * kSteel.modulus * inertia)), 1.0, 1e-2);
}

/// Leaves the process `room` bytes of address space beyond what it has mapped, so that a larger mapping fails as it
/// does when memory runs out.
void limitAddressSpace(std::size_t room) {
    std::ifstream status("/proc/self/status");
    std::size_t mappedKilobytes = 0;
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:"))
            mappedKilobytes = std::stoul(line.substr(line.find_first_of("0123456789")));
    // The limit counts all mapped address space, not just new allocations, so the current size is
    // added, converted from kilobytes.
    const rlimit limit{.rlim_cur = mappedKilobytes * 1024 + room, .rlim_max = RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
}

TEST(Static, ASolveWithoutMemoryForTheFactorisationsWorkspaceFailsRatherThanWaitingForIt) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's allocator reserves far more address space than the program asks for, and fails within any limit.
    GTEST_SKIP() << "a limit of the address space holds only without the sanitizers";
#endif
    // Each child starts afresh, so that its factorisation is the first of its process, which takes the workspace.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr int kRanOut = 3;
    const auto solveWithRoom = [](std::size_t room) {
        // A factorisation that waits for memory without end is ended by the alarm, and fails the test.
        constexpr unsigned kPatience = 30;
        alarm(kPatience);
        Problem problem = blockProblem({4, 1, 1}, {4, 1, 1});
        clamp(problem, nodesAt(problem, 0, 0.0));
        problem.gravity = {0, 0, 9.81};
        // Set only after the problem is built, so that the room is left for the solve alone.
        limitAddressSpace(room);
        try {
            solveStatic(problem, kQuiet);
        } catch (const std::bad_alloc&) {
            std::_Exit(kRanOut);
        }
        std::_Exit(0);
    };
    EXPECT_EXIT(solveWithRoom(std::size_t{64} << 20), ::testing::ExitedWithCode(kRanOut), "");
    // Each thread of the library's pool takes a workspace of its own as it starts, which may be only now.
    const std::size_t pool = std::max(1U, std::thread::hardware_concurrency());
    EXPECT_EXIT(solveWithRoom((pool + 2) * (std::size_t{130} << 20) + (std::size_t{256} << 20)),
                ::testing::ExitedWithCode(0), "");
}

TEST(Modes, ACantileverOfAnySizeRingsAsBeamTheorySays) {
    for (const double length : {1e-4, 1.0, 100.0}) {
        Problem problem = blockProblem(length * Vec3(1, 0.02, 0.01), {30, 1, 1});
        problem.material.poissonRatio = 0.0;
        clamp(problem, nodesAt(problem, 0, 0.0));
        const auto modes = solveModes(problem, 6, kQuiet);
        // The section is twice as wide as it is thick, so each bending mode across the width rings
        // at twice the frequency of its partner across the thickness. At length 1 the unit is
        // about 2.38 Hz and the first mode about 8.36 Hz.
        const double unit = 0.01 / length * std::sqrt(kSteel.modulus / (12 * kSteel.density)) / (2 * std::numbers::pi);
        const double expected[] = {3.51602, 2 * 3.51602, 22.0345, 2 * 22.0345, 61.6972};
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(modes[i].frequency / (unit * expected[i]), 1.0, 5e-3) << "mode " << i << " at " << length;
        // The last node is a corner of the free end: the lowest mode bends along the thin z
        // direction, scaled to 1 there.
        EXPECT_NEAR(modes[0].shape.back().z(), 1.0, 1e-3);
    }
}

TEST(Topology, KeepsTheVolumeAndMovesItToTheFlangesAtTheRoot) {
    Problem problem = blockProblem({4, 0.25, 1}, {12, 1, 6});
    clamp(problem, nodesAt(problem, 0, 0.0));
    problem.forces.assign(problem.nodes.size(), Vec3::Zero());
    for (const int node : nodesAt(problem, 0, 4.0))
        problem.forces[node].z() = 1.0;
    const double uniform = optimiseTopology(
        problem, 0.5, 1, [](const auto&) {}, kQuiet);

    std::vector<double> last;
    const double optimised = optimiseTopology(
        problem, 0.5, 10, [&](const auto& densities) { last = densities; }, kQuiet);
    EXPECT_LT(optimised, 0.5 * uniform);
    // All tetrahedra have the same volume, so the plain mean of the densities is the volume
    // fraction.
    EXPECT_NEAR(Eigen::Map<Eigen::VectorXd>(last.data(), last.size()).mean(), 0.5, 1e-9);
    EXPECT_GT(last.front(), 0.99);
    // Cells count along x first, six elements each, so this is the first element of the root cell
    // in layer 3 of 6, next to mid-height, where bending strains the material least.
    EXPECT_LT(last[6 * 12 * 3], 0.5);

    // Loads that the solve carries, but whose energy overflows, are told as such, not as a stiffness gone wrong.
    for (Vec3& force : problem.forces)
        force *= 1e160;
    // Displacements grow with the force but energy with its square, and 1e160 squared is beyond
    // the largest double, about 1.8e308.
    EXPECT_THAT(
        [&] {
            optimiseTopology(
                problem, 0.5, 2, [](const auto&) {}, kQuiet);
        },
        ThrowsMessage<NoSolution>(HasSubstr("the strain energy is not a finite number: the loads are too large")));
}

} // namespace
} // namespace tessara::host
