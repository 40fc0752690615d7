#pragma once

#include "interfaces/calculations.h"

#include <array>

namespace tessara::results {

/// A strain or a stress: xx, yy, zz, xy, yz, zx. Shear strains are engineering strains, twice the tensor's.
using Tensor = std::array<double, tensor_column::kCount>;

} // namespace tessara::results
