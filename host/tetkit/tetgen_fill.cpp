// The only file that knows TetGen.

#include "host/tetkit/fill.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#define TETLIBRARY
#include <tetgen.h>

namespace tessara::host {
namespace {

/// p: fill a surface. Y: add no point to it. M: merge none of its triangles or nodes. J: drop no node.
/// q: grade the inside until no circumradius is over 1.4 times a shortest edge. F, Q: no face list, no text.
constexpr const char* kSwitches = "pYMJq1.4FQ";

/// The nodes in the order in which the triangles first use them. TetGen breaks its ties by node number, so another
/// order of the same triangles then gives another fill, and the caller a second chance.
std::vector<std::int32_t> nodesInOrderOfUse(const ClosedSurface& surface) {
    std::vector<std::int32_t> order;
    std::vector<bool> seen(surface.nodes.size());
    for (const NodeTriple& triangle : surface.triangles)
        for (const std::int32_t node : triangle)
            if (!seen[node]) {
                seen[node] = true;
                order.push_back(node);
            }
    return order;
}

/// The arrays become the input's to delete.
void describe(const ClosedSurface& surface, const std::vector<std::int32_t>& order, tetgenio& input) {
    std::vector<int> numberOf(surface.nodes.size());
    input.pointlist = new REAL[3 * order.size()];
    for (const std::int32_t node : order) {
        std::ranges::copy(surface.nodes[node], input.pointlist + 3 * std::size_t(input.numberofpoints));
        numberOf[node] = input.numberofpoints++;
    }

    input.facetlist = new tetgenio::facet[surface.triangles.size()];
    for (const auto& [a, b, c] : surface.triangles) {
        auto* outline = new tetgenio::polygon[1]{{new int[3]{numberOf[a], numberOf[b], numberOf[c]}, 3}};
        input.facetlist[input.numberoffacets++] = {outline, 1, nullptr, 0};
    }
}

/// Back in the caller's numbering, and without the points that TetGen made and then gave up.
Fill readBack(const ClosedSurface& surface, const std::vector<std::int32_t>& order, const tetgenio& output) {
    constexpr std::int32_t kUnused = -1;
    const auto pointAt = [&](std::size_t i) {
        return Xyz{output.pointlist[3 * i], output.pointlist[3 * i + 1], output.pointlist[3 * i + 2]};
    };
    if (output.numberofpoints < std::ssize(order))
        throw std::runtime_error("nodes were lost");

    Fill fill{surface.nodes, std::vector<NodeQuad>(std::size_t(output.numberoftetrahedra))};
    for (std::size_t i = 0; i < order.size(); ++i)
        fill.points[order[i]] = pointAt(i);
    std::vector<std::int32_t> numberOf = order;
    numberOf.resize(std::size_t(output.numberofpoints), kUnused);

    const int* next = output.tetrahedronlist;
    for (NodeQuad& tet : fill.tets)
        for (std::int32_t& corner : tet) {
            const auto point = std::size_t(*next++);
            if (numberOf.at(point) == kUnused) {
                numberOf[point] = std::int32_t(fill.points.size());
                fill.points.push_back(pointAt(point));
            }
            corner = numberOf[point];
        }
    return fill;
}

} // namespace

Fill fillWithTetGen(const ClosedSurface& surface) {
    const std::vector<std::int32_t> order = nodesInOrderOfUse(surface);
    tetgenio input, output;
    describe(surface, order, input);

    // TetGen draws on the standard generator, whose state is whatever the host has left.
    std::srand(1);
    std::string switches = kSwitches;
    tetrahedralize(switches.data(), &input, &output);
    return readBack(surface, order, output);
}

} // namespace tessara::host
