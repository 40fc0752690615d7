#pragma once

#include "services/results/strain_stress/tensor.h"

#include <optional>

namespace tessara::results {

/// A linear map between strains and stresses, column-major.
struct ElasticityMatrix {
    static constexpr int kSize = tensor_column::kCount;

    std::array<double, kSize * kSize> entries{};

    Tensor operator*(const Tensor& tensor) const;
    /// Nothing when it is singular.
    std::optional<ElasticityMatrix> inverse() const;
};

/// Stress from strain; all zero for a modulus of zero.
ElasticityMatrix isotropicElasticity(double modulus, double poissonRatio);

} // namespace tessara::results
