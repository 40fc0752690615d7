// Turning an edge inside a model face into the other diagonal of its two triangles, with the two tetrahedra behind.
#pragma once

#include "mesher/volume/improve/reconnections.h"

#include <optional>

namespace tessara::mesher {

/// The triangles of an edge that can be flipped.
struct FlipFaces {
    MBE2* first;  ///< on the model face
    MBE2* second; ///< on the same face
    MBE2* inner;  ///< between the two tetrahedra
};

/// Nothing unless the edge has just those three triangles.
std::optional<FlipFaces> findFlipFaces(const MBE1& edge);

/// Whether the worse new tetrahedron beats the worse old one by `kImprovementFactor`, and the normals of the surface at
/// the ends of the new edge are within `Parameter::AngleLimit`.
bool boundaryEdgeFlipImproves(const MBE1& edge, const FlipFaces& faces);

/// Whether both new tetrahedra measure more than `Parameter::MinTetShapeMeasure`.
bool boundaryEdgeFlipValid(const MBE1& edge, const FlipFaces& faces);

/// Makes the flip, whatever it gives, and keeps the list of the model face current. An edge near a crease stays.
Status flipBoundaryEdge(MBE1& edge, const FlipFaces& faces, Topoid volume, Requeue requeue, const LinkSets& links);

} // namespace tessara::mesher
