#pragma once

#include "mesher/surface/triangulator/curved_distance.h"
#include "mesher/surface/triangulator/trial.h"

namespace tessara::mesher::triangulator {

/// The tests that keep a proposed triangle on the surface and away from the mesh around it.
class Clearance {
public:
    Clearance(const FaceSurface& face, const EdgeFrame& frame, const Surroundings& near)
        : face_(face), frame_(frame), near_(near) {}

    /// Every test for a triangle on a surface whose apex is an existing node.
    Status checkExistingNode(const Proposal& triangle, bool& accepted) const;
    /// The same for an apex that is no node yet.
    Status checkNewNode(const Proposal& triangle, bool& accepted) const;
    /// The test for a triangle in a plane.
    bool apexClear(const Proposal& triangle) const;

    /// Whether a new side keeps the clearance, and its own bulge, from the edges, and passes through no triangle. The
    /// front edge is no obstacle, and its neighbours are one only where they bend across the side.
    bool isSideClear(const Corner& apex, const Spot& mid, const Corner& end) const;

private:
    /// A straight stretch of a proposed triangle, and the rules by which it is measured against the edges.
    struct Probe {
        Chord chord;
        double threshold2 = 0.0;
        bool refine = false;        ///< follow the surface where the chords pass each other
        bool mayTouchStart = false; ///< an edge may come near that end
        bool mayTouchEnd = false;
    };

    bool isTooClose(const Probe& probe, MBPoint& from, MBPoint& to) const;
    bool crossesNeighbour(const Probe& probe, const MBE1& edge) const;
    bool sideCrossesFront(const Probe& probe, const Box& box, const MBE0* startNode, const MBE0* endNode) const;
    bool segmentClearOfFront(Probe probe, const std::array<const MBE1*, 2>& ownEdges, const MBE0* ownNode) const;
    bool allowsRefinement(const MBE1* edge, const Spot& mid) const;
    bool crossesTriangle(const MBE0* skipped, const Point3& from, const Point3& to) const;
    bool isApexHidden(const Corner& apex) const;

    Status checkWholeTriangle(const Proposal& triangle, bool& accepted) const;
    Status checkCentroid(const Proposal& triangle, bool& passed) const;
    /// The mean distance of the triangle's corners from the surface; 0 on a face whose boundary is unchanged.
    double meanStandOff(const Corner& apex) const;
    bool checkMidSegment(const Proposal& triangle) const;
    bool checkApexSegment(const Proposal& triangle) const;
    bool isVisibleFromFrontEdge(const Proposal& triangle) const;

    const FaceSurface& face_;
    const EdgeFrame& frame_;
    const Surroundings& near_;
};

} // namespace tessara::mesher::triangulator
