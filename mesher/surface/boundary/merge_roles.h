// Whether two close nodes of the boundary may become one, and which of them stays.
#pragma once

#include "mesher/surface/boundary/node_edge_merge.h"

namespace tessara::mesher {

/// The gap that a merge would close.
struct MergeGap {
    double distance = 0.0;     ///< between the two nodes
    double footDistance = 0.0; ///< from the visited node to the edge on which the other lies
    double tolerance = 0.0;
    /// The gap is within the tolerance or in a sharp corner, not merely narrow for its length.
    bool mustClose = false;
};

/// Both are null when the nodes must stay apart.
struct MergeRoles {
    MBE0* kept = nullptr;
    MBE0* gone = nullptr;
};

/// Whether the node lies within `tolerance` of the edge's chord, and it and the nearer end of the edge lie on the two
/// sides of a slot: on opposed faces whose outward normals point at each other across the void. Changes nothing.
Status liesAcrossSlot(const VisitedNode& visited, const MBE1& edge, double tolerance, bool& across);

/// The visited node stays unless there is a reason to prefer `target`. Either may gain records of its own faces.
Status chooseMergeRoles(const VisitedNode& visited, MBE0& target, const MergeGap& gap, MergeRoles& roles);

} // namespace tessara::mesher
