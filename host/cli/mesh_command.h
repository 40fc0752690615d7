#pragma once

#include "host/cli/part_choice.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tessara::host {

/// The accuracies that the mesher takes: from the coarsest up to, not including, the finest, towards which the
/// elements shrink without end.
inline constexpr double kCoarsestAccuracy = -1.0;
inline constexpr double kTooFineAccuracy = 3.0;

/// Whether the mesher takes `accuracy`: from the coarsest up to, not including, the one that is too fine.
constexpr bool isMesherAccuracy(double accuracy) {
    return accuracy >= kCoarsestAccuracy && accuracy < kTooFineAccuracy;
}
/// Whether the mesher takes `factor` as a defeature factor. Each of the sizes that it derives from the factor follows
/// a parabola through its settings at -1, 0 and 1, keeping more features as the factor grows; beyond 1 the parabolas
/// turn, so that a larger factor would suppress more again, and far beyond it no face would mesh.
constexpr bool isDefeatureFactor(double factor) {
    return factor >= -1.0 && factor <= 1.0;
}
/// Begins the console line with which the mesher refuses an accuracy that asks for more elements than it makes.
inline constexpr const char* kTooFinePrefix = "Too fine: ";

struct MeshOptions {
    PartChoice part;
    std::string output;
    std::optional<double> accuracy;    ///< Without it, finer ones are tried until one succeeds.
    std::optional<double> defeature;   ///< Without it nothing is suppressed.
    std::vector<std::string> settings; ///< System variables, each as NAME=VALUE.
    bool verbose = false;
};

/// `tessara mesh`: writes the part's mesh, in millimetres, and prints its size.
void runMesh(const MeshOptions& options, std::ostream& out, std::ostream& err);

} // namespace tessara::host
