#pragma once

#include <array>

namespace tessara {

/// A point or a vector as it crosses a library boundary.
using Xyz = std::array<double, 3>;

} // namespace tessara
