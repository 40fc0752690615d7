// The mesh as a whole while it consists of the edges of the model's boundary and nothing else.
#pragma once

#include "mesher/entities/bin_links.h"

#include <cmath>

namespace tessara::mesher {

struct BoundaryMeasures {
    Box box;
    double minLength = HUGE_VAL;
    double lengthSum = 0.0;
    int count = 0;

    /// 0 without edges.
    double meanLength() const { return count > 0 ? lengthSum / count : 0.0; }
};

BoundaryMeasures measureBoundaryEdges();

/// Collapses each edge that is shorter than the tolerance, as far as `MBE1::collapseShortEdge` allows.
Status collapseShortBoundaryEdges(double tolerance);

/// Finds the edges near a place. While it lives, every edge carries its link, and so it follows all changes.
class BoundaryEdgeBins {
public:
    BoundaryEdgeBins() = default;
    ~BoundaryEdgeBins();

    /// Enters all edges; `box` holds them.
    Status init(const Box& box, double meanLength);

    /// The edges whose boxes overlap `box`, by ascending id.
    Status edgesOverlapping(const Box& box, PointerList<MBE1>& edges) const;

    /// For the operations that make edges.
    LinkSets links() { return {.edges = {&link_}}; }

private:
    BinsXYZ<MBE1> bins_;
    MBE1ToExterMBE1Bin link_{bins_};
};

/// Whether two ascending sets have a topoid in common.
bool shareTopoid(const TopoidSet& a, const TopoidSet& b);

} // namespace tessara::mesher
