// Which model face a triangle of an imported mesh lies on. A host mesh classifies only its nodes.
#pragma once

#include "mesher/attributes/mesh_att_data.h"
#include "mesher/foundation/vector3.h"

#include <array>

namespace tessara::mesher {

/// A face of an element.
struct ElementSide {
    std::array<Point3, 3> corners; ///< their right-hand normal points into the element
    std::array<Topoid, 3> edges;   ///< of the mid-side nodes; each has an attribute
    bool shared = false;           ///< a second element lies on the other side
};

/// Gives the model face, or a null attribute for a triangle inside the body. It is `reversed` when the normal of the
/// corners opposes that of the face. A triangle with one element always gets a face, or the call fails.
Status classifyElementSide(const ElementSide& side, OrientedAtt& face);

} // namespace tessara::mesher
