#pragma once

// Dividing an edge into steps that grow by a constant factor.

#include <optional>
#include <vector>

namespace tessara::mesher {

/// The nodes of `steps` steps on [0, 1], ascending, with the middle of each step between them when asked for.
/// A positive ratio is that of the last step to the first. With a negative one the steps grow by its magnitude
/// towards the middle and shrink again. A ratio of 0 gives equal steps.
std::vector<double> geometricNodePositions(int steps, double ratio, bool withMidSideNodes);

struct GeometricDivision {
    int count;
    double ratio; ///< Of one step to the one before it; 1 for a single step.
};

/// The fewest steps, from `leastCount` up to 1001, that grow from the start size to the end size by a ratio within the
/// bounds and together cover the length; nothing when there is no such count.
std::optional<GeometricDivision> geometricDivision(double length, double startSize, double endSize, double leastRatio,
                                                   double greatestRatio, int leastCount = 1);

} // namespace tessara::mesher
