// The thin layer over the tetrahedron kit: its work array, its progress reports and its output.
#pragma once

#include "interfaces/progress.h"
#include "mesher/foundation/status.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tessara::mesher {

struct TetMesherInput {
    std::vector<double> nodes;           ///< x, y, z of each
    std::vector<std::int32_t> triangles; ///< three node numbers each, from 1; normals point out of the material
    // These go to the kit as they are.
    std::vector<double> extraPoints; ///< x, y, z of each
    std::vector<double> extraValues; ///< one for each extra point
    std::vector<std::int32_t> list1;
    std::vector<std::int32_t> list2;

    std::int32_t nodeCount() const { return static_cast<std::int32_t>(nodes.size() / 3); }
    std::int32_t triangleCount() const { return static_cast<std::int32_t>(triangles.size() / 3); }
};

/// One fill: `init`, then `run`, then read the output. Only one may be under way at a time.
class TSTetMesher {
public:
    /// Allocates the work array for a mesh of about that size.
    Status init(ProgressCallback progress, const TetMesherInput& input, std::int32_t sizeEstimate);
    /// Runs the kit, and once more on twice the work array if it asks for memory. A fill without tetrahedra fails. So
    /// does one that the progress callback stops, and that sets the cancel flag.
    Status run(const TetMesherInput& input);

    std::int32_t workWords = 0;
    std::int32_t pointCount = 0;
    std::int32_t tetCount = 0;
    std::unique_ptr<std::int32_t[]> work;
    /// Four node numbers each: from 1 the input nodes, then the created points.
    std::vector<std::int32_t> tets;
    /// x, y, z of each created point.
    std::vector<double> points;
    bool pointsTaken = false;
    bool tetsTaken = false;

private:
    Status allocateWork();
    /// Gives the kit's error code.
    std::int32_t callKit(const TetMesherInput& input);
    Status takePoints();
    Status takeTets();
    Status freeWork();
};

/// Passes a report of the kit on to the callback of the last `init`. When that asks to stop, sets the cancel flag and
/// answers `kKitStop`.
std::int32_t tetMesherProgressHook(const std::int32_t& code, const std::int32_t& value, const std::int32_t& unused);

} // namespace tessara::mesher
