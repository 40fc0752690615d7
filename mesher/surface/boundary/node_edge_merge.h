// Merging one node of the boundary into one edge that passes close by.
#pragma once

#include "mesher/entities/mbe1.h"

namespace tessara::mesher {

/// A node, with what is looked up once for all the edges near it.
struct VisitedNode {
    MBE0& node;
    TopoidSet topoids; ///< `MBE0::collectTopoids`
    double longestEdge = 0.0;
    /// The edges on trial lie across a slot, which closes whole: a short side there is the slot's, not a step.
    bool acrossSlot = false;
};

/// In rising order of consequence.
enum class MergeOutcome {
    Untouched, ///< nothing was attempted
    Touched,   ///< the edge was split, or a merge was tried, but no node has gone
    Merged,    ///< the node has taken in another, and has new edges
    Yielded,   ///< the node was the one to go, and may no longer exist
};

/// Where the node lies within `tolerance` of the edge, close for its length, or at a sharp angle with it, the node is
/// merged with an end of the edge or with a new node on it. Nodes of vertices stay where they are, and a thin wall,
/// whose faces oppose each other across the body, stays open; a slot, open between opposed faces, closes. The node is
/// no end of the edge; new edges get `links`.
Status mergeNodeWithEdge(const VisitedNode& visited, MBE1& edge, double tolerance, const LinkSets& links,
                         MergeOutcome& outcome);

} // namespace tessara::mesher
