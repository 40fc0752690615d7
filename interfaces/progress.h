#pragma once

namespace tessara {

/// Hears how far a long step has come; `stageCode` is one of the codes below. An answer of 0 stops the step.
using ProgressCallback = int (*)(int percent, const char* stageCode);

/// The same, as the host hands it to the solution controller. Both context words are always 0.
using HostProgressCallback = int (*)(int context1, int context2, int percent, const char* stageCode);

/// The stage codes, in the order in which a run meets them.
namespace stage {
inline constexpr const char* kStartMeshing = "010";
inline constexpr const char* kMeshEdges = "020";
inline constexpr const char* kRefineEdges = "025";
inline constexpr const char* kMeshFaces = "030";
inline constexpr const char* kCleanFaces = "040";
inline constexpr const char* kResolveCrossings = "050";
inline constexpr const char* kRefineSurface = "060";
inline constexpr const char* kStartFill = "070";
inline constexpr const char* kFillVolume = "080";
inline constexpr const char* kImproveVolume = "090";
inline constexpr const char* kReadMesh = "095";
inline constexpr const char* kStartPass = "100";
inline constexpr const char* kFaceFrames = "120";
inline constexpr const char* kFaceLoads = "110";
inline constexpr const char* kEdgeLoads = "130";
inline constexpr const char* kVertexLoads = "140";
inline constexpr const char* kSolve = "150";
inline constexpr const char* kPost = "180";
/// A validation that was already up to date.
inline constexpr const char* kUpToDate = "190";
} // namespace stage

} // namespace tessara
