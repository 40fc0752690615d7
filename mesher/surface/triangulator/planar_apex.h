#pragma once

#include "mesher/surface/triangulator/candidates.h"

namespace tessara::mesher::triangulator {

/// The third corner of a trial in a plane: the best candidate that is clear of the front, or else a new node at the
/// ideal place. Null when neither will do.
Status choosePlanarApex(Front& front, const EdgeFrame& frame, const Trial& trial, const Candidates& candidates,
                        MBE0*& apex);

} // namespace tessara::mesher::triangulator
