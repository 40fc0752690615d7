// One attempt at a triangle for the front edge. Each of the five asks for less than the one before: a nearer apex, a
// wider search, a lower quality and a smaller clearance.
#pragma once

#include "mesher/surface/triangulator/front.h"

namespace tessara::mesher::triangulator {

/// The part of the mesh that a new triangle has to keep away from. The lists ascend by id.
struct Surroundings {
    PointerList<MBE0> nearNodes; ///< ends of front edges
    PointerList<MBE1> nearEdges; ///< front edges, and the edges of `nearFaces`
    PointerList<MBE2> nearFaces;
    double clearance = 0.0;      ///< least distance of a new side from the other edges
    double crossTolerance = 0.0; ///< of the tests for a segment through a triangle

    double clearance2() const { return clearance * clearance; }
    /// Takes the front edges that meet `box`, and their ends.
    Status collectFront(const Front& front, const Box& box);
    /// Adds the triangles that meet `box`, and their edges.
    Status collectFacesNear(const Front& front, const Box& box);
};

struct Trial {
    static constexpr int kCount = 5;

    int trialIndex = 0;
    double distance = 0.0;     ///< wanted length of the two new sides
    double height = 0.0;       ///< of the ideal apex of the first trial over the front edge
    double searchRadius = 0.0; ///< within which existing nodes are candidates
    double minQuality = 0.0;   ///< least `quadQuality` accepted
    Surroundings near;

    bool isLast() const { return trialIndex == kCount - 1; }

    /// Sets up the first trial from the sizes wanted ahead of the edge.
    Status start(const Front& front, const EdgeFrame& frame);
    /// Fixes this trial's distance and radius, and finds what lies within them.
    Status collectNearby(const Front& front, EdgeFrame& frame);
    /// Lowers the demands for the next trial.
    void next(const EdgeFrame& frame);
};

/// The height of the isosceles triangle with legs of that length on the front edge.
double apexHeight(const EdgeFrame& frame, double legLength);

} // namespace tessara::mesher::triangulator
