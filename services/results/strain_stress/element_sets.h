#pragma once

// What is made of values that each element holds for its own nodes. A node index of -1 stands for no node.

#include "interfaces/mesh.h"
#include "services/results/strain_stress/elasticity.h"

namespace tessara::results {

/// A new set of zeros from the class registry; null when the host has no such class.
std::unique_ptr<ElementValueSet> makeElementSet(const ITSMesh& mesh, int groups, int valuesPerGroup);

/// At each node, the mean of what its elements hold there; zeros at a node of no element.
std::unique_ptr<ResultSet> averageToNodes(const ITSResultSet& elementValues, const ITSMesh& mesh);

double sumFirstValues(const ITSResultSet& set);

/// For each element, the energy of the difference between the averaged stresses and its own.
std::unique_ptr<ElementValueSet> estimateElementErrors(const ITSResultSet& nodalStresses,
                                                       const ITSResultSet& elementStresses, const ITSResultSet& volumes,
                                                       const ITSMesh& mesh, const ElasticityMatrix& elasticity);

} // namespace tessara::results
