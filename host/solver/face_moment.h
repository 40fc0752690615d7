#pragma once

#include "host/solver/problem.h"

namespace tessara::host {

/// Adds nodal forces that have exactly the given moment and no resultant. They stand for a traction that grows
/// linearly from the face's centroid, as in a twisted shaft or a bent beam.
void addMomentForces(const Problem& problem, const FaceMoment& load, NodalVectors& forces);

} // namespace tessara::host
