/*
 * Builds the stiffness matrix of an isotropic material, applies it to tensors and inverts it,
 * which gives the compliance that the error estimate needs.
 */
#include "services/results/strain_stress/elasticity.h"

#include "mesher/foundation/dense.h"

#include <algorithm>

namespace tessara::results {

Tensor ElasticityMatrix::operator*(const Tensor& tensor) const {
    Tensor product;
    mesher::matVecColumnMajor(entries, tensor, product);
    return product;
}

std::optional<ElasticityMatrix> ElasticityMatrix::inverse() const {
    // The matrix fills the first half, and the elimination leaves the inverse in the second.
    std::array<double, 2 * kSize * kSize> block{};
    std::ranges::copy(entries, block.begin());
    if (!mesher::gaussJordan(block, kSize, kSize, mesher::kInvertMatrix))
        return std::nullopt;
    ElasticityMatrix inverted;
    std::copy(block.begin() + entries.size(), block.end(), inverted.entries.begin());
    return inverted;
}

ElasticityMatrix isotropicElasticity(double modulus, double poissonRatio) {
    ElasticityMatrix d;
    if (modulus == 0.0)
        return d;
    const double nu = poissonRatio;
    // The divisor equals (1 + nu)² (1 - 2 nu), which is zero at -1 and 0.5, so callers must keep
    // those out. Modulus 200 and ratio 0.25 give 200 / 0.78125 = 256, hence 240 on the diagonal,
    // 80 beside it and 80 for shear.
    const double scale = modulus / (1.0 - 3.0 * nu * nu - 2.0 * nu * nu * nu);
    const auto at = [&](int row, int column) -> double& { return d.entries[row + column * ElasticityMatrix::kSize]; };
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            at(i, j) = scale * (i == j ? 1.0 - nu * nu : nu + nu * nu);
        at(3 + i, 3 + i) = modulus / (2.0 * (1.0 + nu));
    }
    return d;
}

} // namespace tessara::results
