#pragma once

// The tetrahedron kit: a library that fills a closed triangulated surface with tetrahedra. The mesher links it.
// Every argument goes by reference, nodes are numbered from 1, and the kit's state is process-wide.

#include "platform/export.h"

#include <cstdint>

namespace tessara {

/// What the kit tells its progress hook. The value that goes with the last three is a percentage.
namespace kit_report {
inline constexpr std::int32_t kStillWorking = 0;
inline constexpr std::int32_t kPreparing = 103;
inline constexpr std::int32_t kFilling = 104;
inline constexpr std::int32_t kOptimising = 105;
} // namespace kit_report

inline constexpr std::int32_t kKitGoOn = 0;
inline constexpr std::int32_t kKitStop = 1;
/// The error code of success. What the others mean is the kit's affair.
inline constexpr std::int32_t kKitNoError = 0;
inline constexpr int kKitReportWords = 42;

/// What the caller tells the kit ahead of `ghs3dMesh`.
struct Ghs3dInterface {
    /// Created points are numbered after this.
    std::int32_t inputNodeCount = 0;
    /// Answers `kKitGoOn` or `kKitStop`; may be null.
    std::int32_t (*progressHook)(const std::int32_t& code, const std::int32_t& value,
                                 const std::int32_t& unused) = nullptr;
};

extern "C" {

TS_EXPORT extern Ghs3dInterface ghs3dInterface;

/// Fills the surface of `triangles` (three node numbers each, normals out of the material) on `nodes` (x, y, z each).
/// There may be several shells, and more than two triangles on an edge.
///
/// With no error, the tetrahedra have exactly these triangles and nodes as their boundary, and may fill its cavities
/// too. Each has ((p1 - p0) x (p2 - p0)) . (p3 - p0) > 0, and every created point is used and lies off the surface.
/// The output can be copied until `work` is freed or the kit is run again. The kit may change the counts it is given.
TS_EXPORT void ghs3dMesh(const std::int32_t& runOption, const std::int32_t& outputUnit, std::int32_t* work,
                         const std::int32_t& workWords, std::int32_t& nodeCount, const double* nodes,
                         std::int32_t& triangleCount, const std::int32_t* triangles, std::int32_t& extraCount,
                         const double* extraPoints, const double* extraValues, std::int32_t& listCount1,
                         const std::int32_t* list1, std::int32_t& listCount2, const std::int32_t* list2,
                         const std::int32_t& optimisationLevel, const float& gradation, const std::int32_t& printLevel,
                         std::int32_t& pointCount, std::int32_t& tetCount, std::int32_t* report, std::int32_t& error);

/// Writes x, y, z of each created point.
TS_EXPORT void ghs3dGetPoints(const std::int32_t* work, const std::int32_t& pointCount, double* points,
                              const std::int32_t& printLevel, std::int32_t& scratch, std::int32_t& error);

/// Writes the four node numbers of each tetrahedron.
TS_EXPORT void ghs3dGetTets(const std::int32_t* work, const std::int32_t& tetCount, std::int32_t* tets,
                            const std::int32_t& printLevel, std::int32_t& scratch, std::int32_t& error);
}

} // namespace tessara
