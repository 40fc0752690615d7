#pragma once

#include "services/results/strain_stress/tensor.h"

namespace tessara::results {

/// In the order of `principal_column`. All are NaN when a component of the tensor is not finite.
using PrincipalValues = std::array<double, principal_column::kCount>;

PrincipalValues principalStressValues(const Tensor& stress);

/// The shear value is the largest engineering shear strain. The equivalent value is the stresses' formula as it
/// stands, without a factor for Poisson's ratio.
PrincipalValues principalStrainValues(Tensor strain);

} // namespace tessara::results
