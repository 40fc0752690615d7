#include "host/solver/topology.h"

#include "host/solver/structure.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tessara::host {
namespace {

using Field = std::vector<double>;

constexpr double kPenalty = 3.0;
/// The stiffness of a void, which keeps the matrix regular.
constexpr double kVoidStiffness = 1e-6;
constexpr double kLeastDensity = 1e-3;
constexpr double kMoveLimit = 0.2;
constexpr int kBisections = 80;
/// The Lagrange multiplier is sought within this many powers of e of the mean energy density.
constexpr double kMultiplierRange = 60.0;

double dot(const Field& a, const Field& b) {
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

/// Averages a field onto the corner nodes, by volume, and back. The radius is one element wherever the mesh is fine or
/// coarse, which is what suppresses chequerboards.
Field filter(const Problem& problem, const Field& volumes, const Field& field) {
    Field sums(problem.nodes.size());
    Field weights(problem.nodes.size());
    for (std::size_t e = 0; e < field.size(); ++e) {
        for (const int corner : std::span(problem.elements[e]).first<4>()) {
            sums[corner] += volumes[e] * field[e];
            weights[corner] += volumes[e];
        }
    }
    Field filtered(field.size());
    for (std::size_t e = 0; e < field.size(); ++e)
        for (const int corner : std::span(problem.elements[e]).first<4>())
            filtered[e] += 0.25 * sums[corner] / weights[corner];
    return filtered;
}

/// The optimality criterion: each density moves towards the one that makes the energy densities equal, with the
/// multiplier found by bisection so that the volume is kept.
Field redistribute(const Field& densities, const Field& energyDensities, const Field& volumes, double keptVolume) {
    const double mean = dot(energyDensities, volumes) / keptVolume;
    Field next(densities.size());
    double low = -kMultiplierRange;
    double high = kMultiplierRange;
    for (int round = 0; round < kBisections; ++round) {
        const double middle = 0.5 * (low + high);
        const double multiplier = mean * std::exp(middle);
        for (std::size_t e = 0; e < next.size(); ++e)
            next[e] = std::clamp(std::sqrt(densities[e] * energyDensities[e] / multiplier),
                                 std::max(kLeastDensity, densities[e] - kMoveLimit),
                                 std::min(1.0, densities[e] + kMoveLimit));
        (dot(next, volumes) > keptVolume ? low : high) = middle;
    }
    return next;
}

} // namespace

double optimiseTopology(const Problem& problem, double keptFraction, int iterations, const DensityCallback& onIteration,
                        const SolveProgress& progress) {
    if (!(keptFraction >= kLeastDensity && keptFraction <= 1.0) || iterations < 1)
        throw NoSolution("an optimisation has to keep some of the volume, and no more than all of it");
    Structure structure(problem);
    const std::size_t count = problem.elements.size();
    Field volumes;
    for (const Tet10& nodes : problem.elements)
        volumes.push_back(Element(problem, nodes).volume());
    const double keptVolume = keptFraction * std::accumulate(volumes.begin(), volumes.end(), 0.0);

    Field densities(count, keptFraction);
    Field stiffnesses(count);
    Field energyDensities(count);
    for (int iteration = 0; iteration < iterations; ++iteration) {
        for (std::size_t e = 0; e < count; ++e)
            stiffnesses[e] = kVoidStiffness + (1.0 - kVoidStiffness) * std::pow(densities[e], kPenalty);
        structure.factorise([&](int percent) { progress((100 * iteration + percent) / iterations); }, stiffnesses);

        const NodalVectors displacements = structure.displacements();
        for (std::size_t e = 0; e < count; ++e) {
            const Tet10& nodes = problem.elements[e];
            energyDensities[e] =
                stiffnesses[e] * Element(problem, nodes).strainEnergy(gather(displacements, nodes)) / volumes[e];
        }
        // The energy goes as the square of the loads: one that the solve still carries may overflow here.
        const double energy = dot(energyDensities, volumes);
        if (!std::isfinite(energy))
            throw NoSolution("the strain energy is not a finite number: the loads are too large for double "
                             "arithmetic to carry their square");
        if (!(energy > 0.0))
            throw NoSolution("no load strains the part, so there is nothing to optimise for");

        densities = redistribute(densities, filter(problem, volumes, energyDensities), volumes, keptVolume);
        onIteration(densities);
    }
    return dot(energyDensities, volumes);
}

} // namespace tessara::host
