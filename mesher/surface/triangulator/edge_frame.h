#pragma once

#include "mesher/surface/triangulator/face_surface.h"

namespace tessara::mesher::triangulator {

/// The edge lies where defeaturing has changed the boundary, so its mid-side point need not be on the surface.
inline bool isMarked(const MBE1& edge) {
    return edge.isMerged() || edge.hasMovedEnd() || edge.isFromMasterEdge();
}

/// Whether a triangle that runs along `edge` from its end `from` is still wanted.
inline bool isOpenFrom(const MBE1& edge, const MBE0& from) {
    return edge.needsTriangleOn(edge.getMBE0(0) == &from ? 0 : 1);
}

/// A front edge next to the current one. Entities are named by id, because a recovery may delete them.
struct Neighbour {
    static constexpr std::int32_t kNone = -1;

    std::int32_t edgeId = kNone;
    std::int32_t farNodeId = kNone;
};

/// The front edge being worked on, directed from A to B so that its triangle A, B, C lies to the left.
struct EdgeFrame {
    MBE1* frontEdge = nullptr;
    bool reversed = false; ///< A is the edge's end 1
    double edgeLength = 0.0;
    Corner a;
    Corner b;
    Spot mid;

    Vector3 tangent;    ///< these three are unit vectors at `mid`
    Vector3 faceNormal; ///< of the surface
    Vector3 growthDir;  ///< faceNormal x tangent: into the region still to be meshed
    bool markedEdge = false;

    Neighbour left;             ///< at A, when it is the only other front edge there
    Neighbour right;            ///< at B, likewise
    bool closingFound = false;  ///< the two meet ahead, so that a poor triangle is better than none
    bool neighbourFlag = false; ///< candidates need only be near `mid`, not near both ends
    bool lateTrial = false;     ///< a marked edge has failed three trials, and sides may leave the surface

    /// How far a point lies ahead of the edge; negative behind it.
    double ahead(const Point3& point) const { return growthDir.dot(point - mid.position); }
    bool isNeighbour(const MBE1& edge) const { return edge.getId() == left.edgeId || edge.getId() == right.edgeId; }
    /// Both neighbours end at `node`.
    bool closesAt(const MBE0& node) const { return node.getId() == left.farNodeId && node.getId() == right.farNodeId; }
    /// Whether the normals at both ends are within the angle of `direction`.
    bool endsAgreeWith(const Vector3& direction, double cosMin) const {
        return a.agreesWith(direction, cosMin) && b.agreesWith(direction, cosMin);
    }
    /// The tolerance of the segment distance functions at the scale of this edge.
    double degeneracyTolerance() const;
    /// Straightens a curved edge a little. The directions stay as they are.
    Status relaxMidPoint();
};

/// The side, the ends and the middle of `edge`, without the directions across it. Of two open sides, side 0 is taken.
Status setUpEnds(const FaceSurface& face, MBE1& edge, EdgeFrame& frame);

/// The whole frame.
Status setUpFrontEdge(const FaceSurface& face, MBE1& edge, EdgeFrame& frame);

enum class End { A, B };

/// The model edge on the front that leaves that end ahead of the frame's edge, at an angle whose cosine exceeds
/// `cosLimit`; of several the widest. Null when there is none.
MBE1* findSharpCornerEdge(const EdgeFrame& frame, End end, double cosLimit);

} // namespace tessara::mesher::triangulator
