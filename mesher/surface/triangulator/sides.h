// The two sides that would join a third corner to the ends of the front edge, and the shape that results.
#pragma once

#include "mesher/surface/triangulator/edge_frame.h"

namespace tessara::mesher::triangulator {

struct SideRecord {
    MBE1* edge = nullptr; ///< null for a side that would be new
    Spot mid;             ///< without parameters in planar mode

    /// Takes the middle of a new side from `p` to `q` that fraction of the way to its chord, off the surface.
    void straighten(const Point3& p, const Point3& q, double fraction) {
        mid.position = mid.position.combine(1.0 - fraction, p.midpoint(q), fraction);
    }
    /// Straightens an existing edge a little, in the mesh itself.
    Status relaxEdge();
};

/// The steps in which a side is straightened.
inline constexpr double kQuarterWay = 0.25;
inline constexpr double kHalfWay = 0.5;

/// A triangle that may be built on the front edge.
struct Proposal {
    Corner apex;
    SideRecord sideA; ///< between the apex and end A
    SideRecord sideB;
};

/// The 6-node quality, on whose scale the straight equilateral triangle has 0.5.
double quadQuality(const EdgeFrame& frame, const Proposal& triangle);

/// Whether each side that exists already still wants a triangle where this one would lie.
bool existingSidesAreOpen(const EdgeFrame& frame, const Proposal& triangle);

/// Whether a triangle with this normal, of any length, agrees with the surface at its three corners.
bool facesTheRightWay(const FaceSurface& face, const EdgeFrame& frame, const Corner& apex, Vector3 normal);

/// A new side, curved through a point of the surface. Nothing when that point cannot be placed, lies too far from the
/// chord, or has a normal that disagrees with those of the corners.
std::optional<SideRecord> newSideMidPoint(const FaceSurface& face, const Corner& apex, const Corner& end);

/// The side between two nodes: their edge when they have one, else a new one. Nothing when the edge lies in another
/// face, or when no side can be placed.
std::optional<SideRecord> sideMidPoint(const FaceSurface& face, const Corner& apex, const Corner& end);

} // namespace tessara::mesher::triangulator
