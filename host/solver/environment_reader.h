#pragma once

#include "host/solver/problem.h"
#include "interfaces/id_list.h"

namespace tessara::host {

struct EnvironmentProblem {
    Problem problem;
    /// The drawing's unit of length, in metres.
    double lengthUnit = 1.0;
};

/// Reads an environment's mesh, load table, material and settings from the current database, into SI.
/// Throws `NoSolution` when one is missing or they do not belong together.
EnvironmentProblem readEnvironment(ObjectId environmentId);

} // namespace tessara::host
