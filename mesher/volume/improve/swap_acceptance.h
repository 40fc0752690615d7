// Whether a swap inside a volume should be made. None of these changes the mesh, and a failure inside one rejects.
//
// A swap "improves" when its worst new tetrahedron beats the worst old one by `kImprovementFactor`. It is "valid" when
// every new one measures more than `Parameter::MinTetShapeMeasure`.
#pragma once

#include "mesher/volume/improve/reconnections.h"

#include <optional>

namespace tessara::mesher {

// For `swapFace23`.
bool faceSwapImproves(const MBE2& face, TetQualityMode mode);
bool faceSwapValid(const MBE2& face, TetQualityMode mode);

// For `removeEdge32`.
bool edgeRemovalImproves(const MBE1& edge, TetQualityMode mode);
bool edgeRemovalValid(const MBE1& edge, TetQualityMode mode);

// For `swapEdge44`.

/// With either diagonal.
bool edgeSwap44Improves(const MBE1& edge, TetQualityMode mode);
bool edgeSwap44Valid(const MBE1& edge, TetQualityMode mode, const MBE0& diagonalNode);
/// A node of a diagonal, the even one by preference, whose tetrahedra all measure at least the limit; else null.
MBE0* delaunayEdgeSwap44Valid(const MBE1& edge, TetQualityMode mode);

// For two swaps in a row on an edge with four tetrahedra. The first, on the side away from `face`, one of the edge's
// triangles, has only to be valid; it leaves the edge with three tetrahedra for `removeEdge32`. Each of these gives
// what the first swap is to be made on, or nothing when the two together do not improve.

/// The first is `swapFace23`.
MBE2* faceSwapThenRemovalImproves(const MBE1& edge, const MBE2& face, TetQualityMode mode);

/// The first is `removeEdge32`.
MBE1* doubleRemovalImproves(const MBE1& edge, const MBE2& face, TetQualityMode mode);

struct EdgeSwap44 {
    MBE1* edge;
    MBE0* diagonalNode;
};
/// The first is `swapEdge44`.
std::optional<EdgeSwap44> edgeSwapThenRemovalImproves(const MBE1& edge, const MBE2& face, TetQualityMode mode);

} // namespace tessara::mesher
