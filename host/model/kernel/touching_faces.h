#pragma once

#include "host/model/kernel/boundary.h"

#include <cstddef>
#include <vector>

namespace tessara::host {

/// The faces, ascending, that share no edge with face `index` and come within the kernel's tolerance of it away from
/// the vertices that both have: there the solid, or a gap in it, has no thickness at all.
std::vector<std::size_t> facesTouching(const Boundary& boundary, std::size_t index);

} // namespace tessara::host
