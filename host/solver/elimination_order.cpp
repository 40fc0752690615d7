/*
 * Turns a mesh into a permutation of its node numbers, the order in which a factorisation is to
 * eliminate them. Corner nodes get a compact numbering of their own, their edges become a graph,
 * and CHOLMOD orders that graph alone, which is much smaller than the graph of all the nodes. The
 * mid-side nodes are then slotted in by a counting sort on the position of the corner they
 * precede. Three numberings are in play, namely node, corner and position in the elimination, and
 * most of the arrays translate one into another.
 */
#include "host/solver/elimination_order.h"

#include <algorithm>
#include <cholmod.h>
#include <new>
#include <numeric>

namespace tessara::host {
namespace {

using Index = SuiteSparse_long;

// Entry e names the two corners whose edge carries the element's node 4 + e, so the sequence must
// match the mesh's numbering of mid-side nodes.
constexpr int kEdgeEnds[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
constexpr int kNone = -1;

/// The corners of the elements, numbered in the order of their nodes.
struct Corners {
    std::vector<int> node;
    /// For each node, its number as a corner, or `kNone`.
    std::vector<int> number;

    // The first pass only marks corners, with 0 standing for "is a corner"; the second replaces
    // each mark by the next free number. Elements that share a corner therefore count it once.
    explicit Corners(const Problem& problem) : number(problem.nodes.size(), kNone) {
        for (const Tet10& element : problem.elements)
            for (int a = 0; a < 4; ++a)
                number[element[a]] = 0;
        for (std::size_t n = 0; n < number.size(); ++n) {
            if (number[n] != kNone) {
                number[n] = static_cast<int>(node.size());
                node.push_back(static_cast<int>(n));
            }
        }
    }
};

/// The upper triangle of the corners' adjacency, without the diagonal, in compressed columns.
struct CornerGraph {
    std::vector<Index> starts;
    std::vector<Index> rows;
};

// Column `high` lists the lower-numbered neighbours of a corner. One tetrahedron with corners 0 to
// 3 gives the columns {}, {0}, {0, 1}, {0, 1, 2} and the starts 0, 0, 1, 3, 6.
CornerGraph connectCorners(const Problem& problem, const Corners& corners) {
    std::vector<std::vector<int>> below(corners.node.size());
    for (const Tet10& element : problem.elements) {
        for (const auto [a, b] : kEdgeEnds) {
            const auto [low, high] = std::minmax(corners.number[element[a]], corners.number[element[b]]);
            below[high].push_back(low);
        }
    }
    CornerGraph graph{{0}, {}};
    for (std::vector<int>& rows : below) {
        // An edge shared by several elements was pushed once for each. Sorting makes the repeats
        // adjacent for `unique`, and gives the sorted columns that the view in `dissect` declares.
        std::ranges::sort(rows);
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        graph.rows.insert(graph.rows.end(), rows.begin(), rows.end());
        graph.starts.push_back(static_cast<Index>(graph.rows.size()));
    }
    return graph;
}

/// The corners' order of elimination, by CHOLMOD's nested dissection.
std::vector<Index> dissect(CornerGraph& graph) {
    const std::size_t size = graph.starts.size() - 1;
    cholmod_common common;
    cholmod_l_start(&common);
    common.print = 0;
    cholmod_sparse view{};
    view.nrow = view.ncol = size;
    view.nzmax = graph.rows.size();
    view.p = graph.starts.data();
    view.i = graph.rows.data();
    view.stype = 1;
    view.itype = CHOLMOD_LONG;
    view.xtype = CHOLMOD_PATTERN;
    view.dtype = CHOLMOD_DOUBLE;
    view.sorted = view.packed = true;
    std::vector<Index> order(size);
    const bool ordered = cholmod_l_metis(&view, nullptr, 0, true, order.data(), &common);
    // Read before `cholmod_l_finish`, so that the outcome is judged after the workspace is
    // released and a throw leaks nothing.
    const int status = common.status;
    cholmod_l_finish(&common);
    if (status == CHOLMOD_OUT_OF_MEMORY || status == CHOLMOD_TOO_LARGE)
        throw std::bad_alloc();
    if (!ordered || status < CHOLMOD_OK)
        throw NoSolution("the mesh could not be ordered for the factorisation");
    return order;
}

} // namespace

std::vector<int> orderNodes(const Problem& problem) {
    const Corners corners(problem);
    CornerGraph graph = connectCorners(problem, corners);
    const std::vector<Index> cornerOrder = dissect(graph);
    // The inverse of `cornerOrder`: that maps a position to a corner, this a corner to its
    // position.
    std::vector<int> rank(corners.node.size());
    for (std::size_t position = 0; position < cornerOrder.size(); ++position)
        rank[cornerOrder[position]] = static_cast<int>(position);

    // Eliminated just before that corner, a mid-side node makes no fill that the corner would not make anyway.
    std::vector<int> cornerBefore(problem.nodes.size(), kNone);
    for (const Tet10& element : problem.elements) {
        for (int edge = 0; edge < 6; ++edge) {
            const int node = element[4 + edge];
            // A node that is a corner of some element stays one. Another element on the same edge
            // would find the same two ends, so the first visit settles it.
            if (corners.number[node] == kNone && cornerBefore[node] == kNone) {
                const auto [a, b] = kEdgeEnds[edge];
                cornerBefore[node] = std::min(rank[corners.number[element[a]]], rank[corners.number[element[b]]]);
            }
        }
    }
    // With three corners and mid-side nodes going before positions 0, 0 and 2, the counts 0, 2, 0,
    // 1 sum to the starts 0, 2, 2, 3: position 1 has an empty range.
    std::vector<int> midSideStarts(corners.node.size() + 1, 0);
    for (const int before : cornerBefore)
        if (before != kNone)
            ++midSideStarts[before + 1];
    std::partial_sum(midSideStarts.begin(), midSideStarts.end(), midSideStarts.begin());
    std::vector<int> midSides(midSideStarts.back());
    std::vector<int> filled(midSideStarts.begin(), midSideStarts.end() - 1);
    for (std::size_t node = 0; node < cornerBefore.size(); ++node)
        if (cornerBefore[node] != kNone)
            midSides[filled[cornerBefore[node]]++] = static_cast<int>(node);

    std::vector<int> order;
    order.reserve(problem.nodes.size());
    for (std::size_t position = 0; position < cornerOrder.size(); ++position) {
        order.insert(order.end(), midSides.begin() + midSideStarts[position],
                     midSides.begin() + midSideStarts[position + 1]);
        order.push_back(corners.node[cornerOrder[position]]);
    }
    for (std::size_t node = 0; node < problem.nodes.size(); ++node)
        if (corners.number[node] == kNone && cornerBefore[node] == kNone)
            order.push_back(static_cast<int>(node));
    return order;
}

} // namespace tessara::host
