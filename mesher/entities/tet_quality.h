// The quality of a tetrahedron that has not been built yet.
#pragma once

#include "mesher/entities/mbe1.h"
#include "mesher/entities/shape_measures.h"

#include <array>

namespace tessara::mesher {

/// A tetrahedron under consideration, with as much of it as is in the mesh already; all in local order.
struct TetCandidate {
    /// On four nodes, with the edges that join them and the mid-side points of those.
    explicit TetCandidate(const std::array<MBE0*, 4>& corners);
    /// On three nodes and a point that is not a node yet.
    TetCandidate(const std::array<MBE0*, 3>& base, const Point3& apex);
    /// On positions alone.
    explicit TetCandidate(const std::array<Point3, 4>& corners) : positions(corners) {}

    std::array<Point3, 4> positions;
    std::array<const MBE0*, 4> nodes{};       ///< null where there is none
    std::array<const MBE1*, 6> edges{};       ///< null where there is none
    std::array<const Point3*, 6> midPoints{}; ///< null for a straight edge; may be given without an edge
    bool straightBase = false;                ///< take the edges 0-1, 1-2, 2-0 as straight without looking

private:
    void findEdges();
};

/// The shape measure of the candidate, 20 at best. It is 0 when one of the three faces at the apex is curved, is
/// not in the mesh yet, and would be an invalid 6-node triangle. `base` is that of the first three positions.
Status tetQuality(TetQualityMode mode, const TetCandidate& candidate, const TetBase& base, double& quality);
Status tetQuality(TetQualityMode mode, const TetCandidate& candidate, double& quality);

} // namespace tessara::mesher
