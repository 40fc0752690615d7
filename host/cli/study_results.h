#pragma once

// The results of an updated project, in the study's units, and the summary that `run` writes of them.

#include "host/cli/step_clock.h"
#include "host/cli/study.h"
#include "host/cli/study_project.h"
#include "host/cli/vtu_writer.h"

#include <optional>
#include <ostream>
#include <vector>

namespace tessara::host {

struct StudyResult {
    PointArray values; ///< One value for each node of the mesh.
    std::string type;
    std::string unit;
    double min = 0.0;
    double max = 0.0;
    std::optional<double> frequency; ///< In hertz, of a mode.
};

struct StudyResults {
    std::int32_t nodes = 0;     ///< Of the mesh, and of each result's values.
    std::int32_t usedNodes = 0; ///< Those that elements use, as results.vtu holds them.
    std::int32_t elements = 0;
    std::optional<double> errorPercent;
    std::vector<StudyResult> results; ///< In the study's order.
    std::optional<PointArray> displacement;
    std::vector<Topoid> facesLeftOut; ///< The part's faces on which the mesh has no triangle, ascending.
};

/// Reads every result that the study asks for, computing the safety factors from the engine's stresses. Throws
/// Failure when one is missing. `mesh` is the environment's.
StudyResults collectResults(const Study& study, const StudyProject& project, const ITSMesh& mesh);

/// With the entities that each support and load acts on.
void writeSummary(std::ostream& out, const Study& study, const std::vector<PlacedCondition>& conditions,
                  const StudyResults& results, const std::vector<StepTime>& steps);

} // namespace tessara::host
