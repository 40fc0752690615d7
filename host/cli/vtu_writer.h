#pragma once

#include "interfaces/mesh.h"

#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace tessara::host {

/// A value, or a tuple of them, for each node of a mesh, node after node.
struct PointArray {
    std::string name;
    int components = 1;
    std::vector<double> values;
};

/// Writes the mesh as a VTK unstructured grid of quadratic tetrahedra, with every number exact. Nodes that no element
/// uses are left out, of the arrays too. Coordinates are multiplied by `lengthFactor`.
void writeVtu(std::ostream& out, const ITSMesh& mesh, std::span<const PointArray> arrays = {}, double lengthFactor = 1);

} // namespace tessara::host
