#pragma once

// Strains and stresses inside one tetrahedron. Values of several nodes or points follow each other in one array.

#include "services/results/strain_stress/elasticity.h"

#include <span>

namespace tessara::results {

inline constexpr int kMostElementNodes = 10;

struct ElementState {
    /// Three values for each node.
    std::array<double, 3 * kMostElementNodes> coordinates{};
    std::array<double, 3 * kMostElementNodes> displacements{};
};

struct ElementMaterial {
    ElasticityMatrix elasticity;
    /// The strain of free expansion.
    double thermalStrain = 0.0;
};

struct ElementResult {
    /// Six values for each node. The strains are total strains; the stresses come from the mechanical part.
    std::array<double, tensor_column::kCount * kMostElementNodes> strains{};
    std::array<double, tensor_column::kCount * kMostElementNodes> stresses{};
    double volume = 0.0;
    double energy = 0.0;
};

/// Both answer nothing for an element that is flat at an integration point.
std::optional<ElementResult> tet4StrainStress(const ElementState& state, const ElementMaterial& material);
std::optional<ElementResult> tet10StrainStress(const ElementState& state, const ElementMaterial& material);

/// Evaluates the linear field through the values at the four integration points at the ten nodes.
void tet10PointsToNodes(const std::array<Tensor, 4>& points, std::span<double> nodes);

/// C = A B, column-major, for a C of `rows` by `columns`. With a negative `inner` the product is added to C.
void matMul(std::span<const double> a, std::span<const double> b, std::span<double> c, int lda, int ldb, int ldc,
            int rows, int columns, int inner);

} // namespace tessara::results
