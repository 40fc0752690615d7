#pragma once

#include "host/model/kernel/boundary.h"

#include <cstddef>
#include <vector>

namespace tessara::host {

/// The faces, ascending, that come within the kernel's tolerance of face `index` where they share no edge with it and
/// more than one common vertex: there the solid, or a gap in it, has no thickness at all.
std::vector<std::size_t> facesTouching(const Boundary& boundary, std::size_t index);

} // namespace tessara::host
