#include "mesher/foundation/geometric_division.h"

#include <algorithm>
#include <cmath>

namespace tessara::mesher {
namespace {

constexpr double kTolerance = 1e-5;
constexpr int kMostSteps = 1001;

/// The lengths of the steps, the first being 1.
std::vector<double> relativeSteps(int steps, double ratio) {
    const double magnitude = std::abs(ratio);
    const bool twoSided = ratio < 0;
    const int growing = twoSided ? (steps + 1) / 2 : steps;
    const bool uniform = magnitude < kTolerance || std::abs(magnitude - 1) < kTolerance || growing <= 1;
    const double growth = uniform ? 1 : std::pow(magnitude, 1.0 / (growing - 1));

    std::vector<double> lengths;
    lengths.reserve(static_cast<std::size_t>(steps));
    for (int i = 0; i < steps; ++i)
        lengths.push_back(std::pow(growth, twoSided ? std::min(i, steps - 1 - i) : i));
    return lengths;
}

/// 1 + ratio + ... + ratio^(count - 1).
double geometricSum(double ratio, int count) {
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum = sum * ratio + 1;
    return sum;
}

} // namespace

// The steps are scaled by their sum rather than started from a closed-form first step: the nodes are the same up to
// rounding, and the last one lands on 1 exactly.
std::vector<double> geometricNodePositions(int steps, double ratio, bool withMidSideNodes) {
    std::vector<double> positions{0};
    for (const double length : relativeSteps(steps, ratio)) {
        const double start = positions.back();
        if (withMidSideNodes)
            positions.push_back(start + length / 2);
        positions.push_back(start + length);
    }
    if (const double total = positions.back(); total > 0)
        for (double& position : positions)
            position /= total;
    return positions;
}

std::optional<GeometricDivision> geometricDivision(double length, double startSize, double endSize, double leastRatio,
                                                   double greatestRatio, int leastCount) {
    for (int count = std::max(leastCount, 1); count <= kMostSteps; ++count) {
        const double ratio = count < 2 ? 1 : std::pow(endSize / startSize, 1.0 / (count - 1));
        const bool covers = startSize * geometricSum(ratio, count) >= length * (1 - kTolerance);
        if (covers && ratio >= leastRatio - kTolerance && ratio <= greatestRatio + kTolerance)
            return GeometricDivision{count, ratio};
    }
    return std::nullopt;
}

} // namespace tessara::mesher
