#pragma once

// How the faces of a 10-node tetrahedron run through its local nodes: corners 0 to 3, then the mid-side nodes of the
// edges 0-1, 1-2, 0-2, 0-3, 1-3 and 2-3 as 4 to 9.

#include <array>

namespace tessara::postgfx {

inline constexpr int kTetFaceCount = 4;
inline constexpr int kFaceNodeCount = 6;
inline constexpr int kFaceCornerCount = 3;
inline constexpr int kFaceSubTriangleCount = 4;

/// The six nodes of each face in order around it, corner and mid-side node in turn. Every face runs anticlockwise seen
/// from outside a positively oriented element, so its normal points outward.
inline constexpr std::array<std::array<int, kFaceNodeCount>, kTetFaceCount> kTetFaceNodes{{
    {0, 4, 1, 8, 3, 7},
    {1, 5, 2, 9, 3, 8},
    {2, 6, 0, 7, 3, 9},
    {0, 6, 2, 5, 1, 4},
}};

/// The flat sub-triangles of a face, by positions in its node list; the same for every face: the three corner
/// triangles, then the middle one.
inline constexpr std::array<std::array<int, 3>, kFaceSubTriangleCount> kFaceSubTriangles{{
    {0, 1, 5},
    {1, 2, 3},
    {3, 4, 5},
    {1, 3, 5},
}};

/// The three edges of a face, each by the positions of its first, middle and last node in the face's node list.
inline constexpr std::array<std::array<int, 3>, kFaceCornerCount> kFaceEdges{{{0, 1, 2}, {2, 3, 4}, {4, 5, 0}}};

} // namespace tessara::postgfx
