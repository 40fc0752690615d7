#pragma once

#include "host/cli/part_choice.h"

#include <ostream>

namespace tessara::host {

/// `tessara info`: the volume, then a line for each face, edge and vertex with its number, kind, size and a point on
/// it.
void runInfo(const PartChoice& part, std::ostream& out);

} // namespace tessara::host
