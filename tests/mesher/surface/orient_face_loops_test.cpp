/*
 * Runs orientFaceLoops over a table of small face boundaries. Each case builds its edges on a new
 * run with the side flags of `before`, passes them all as the boundary and the doubtful ones also
 * as irregular, then compares flags and boundary membership with `after`.
 */
#include "mesher/surface/faces/orient_face_loops.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/solids/solids.h"

#include <gtest/gtest.h>

#include <string>

namespace tessara::mesher {
namespace {

using namespace tessara::testing;

/// An edge between two of the points below. The directions are written ">" along it, "<" against it, "<>" both, and ""
/// for an edge that is no longer in the face.
struct EdgeCase {
    int from;
    int to;
    bool irregular;
    std::string before;
    std::string after;
};

struct Case {
    const char* name;
    std::vector<EdgeCase> edges;
    Status status = Status::Ok;
};

/// A square, anticlockwise, with a node in the middle of its lower side; then a point inside it and one outside.
constexpr Point3 kPoints[] = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {2, 1, 0}, {2, -1, 0}};

std::vector<EdgeCase> withUpperSides(std::vector<EdgeCase> edges) {
    edges.insert(edges.end(), {{2, 3, false, ">", ">"}, {4, 3, false, "<", "<"}, {4, 0, false, ">", ">"}});
    return edges;
}

// Writes "<" first, so that an edge open on both sides reads "<>", as the table spells it.
std::string directions(const MBE1& edge) {
    return std::string(edge.isSideOpen(1) ? "<" : "") + (edge.isSideOpen(0) ? ">" : "");
}

TEST(OrientFaceLoops, MakesClosedLoopsOfTheIrregularEdges) {
    const EdgeCase lowerLeft{0, 1, false, ">", ">"};
    const EdgeCase lowerRight{1, 2, false, ">", ">"};
    // The upper sides run 2-3-4-0, so the lower side must run 0-1-2, and an edge written {2, 1}
    // has to end as "<". Point 5 is inside, so branch 1-5 has the face on both sides and opens
    // both; branch 1-6 has it on neither and is dropped. Without 1-2 the loop cannot close, hence
    // Failed.
    const Case cases[] = {
        {"a chain that is right", withUpperSides({{0, 1, true, ">", ">"}, {2, 1, true, "<", "<"}})},
        {"one edge reversed", withUpperSides({lowerLeft, {1, 2, true, "<", ">"}})},
        {"a chain reversed", withUpperSides({{0, 1, true, "<", ">"}, {2, 1, true, ">", "<"}})},
        {"a two-sided edge in a loop", withUpperSides({lowerLeft, {2, 1, true, "<>", "<"}})},
        {"a branch into the face", withUpperSides({lowerLeft, lowerRight, {1, 5, true, ">", "<>"}})},
        {"a branch out of the face", withUpperSides({lowerLeft, lowerRight, {1, 6, true, ">", ""}})},
        {"a stray edge", withUpperSides({lowerLeft, lowerRight, {5, 6, true, ">", ""}})},
        {"a gap in the loop", withUpperSides({{0, 1, true, ">", ">"}}), Status::Failed},
    };
    const auto slab = box(10, 10, 1).moved({-3, -3, -1}).model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshRun run(slab);
        const Topoid face = run.nearest(kFaceDimension, {2, 2, 0});
        std::vector<MBE0*> nodes;
        for (const Point3& point : kPoints)
            nodes.push_back(&MeshRun::node(point, face));
        PointerList<MBE1> boundary;
        PointerList<MBE1> irregular;
        for (const EdgeCase& e : c.edges) {
            MBE1* edge = MBE1::initStraight(face, *nodes[e.from], *nodes[e.to]);
            edge->setSideOpen(0, e.before.ends_with('>'));
            edge->setSideOpen(1, e.before.starts_with('<'));
            boundary.append(edge);
            if (e.irregular)
                irregular.append(edge);
        }

        ASSERT_EQ(orientFaceLoops(face, irregular, boundary), c.status);
        // After an expected failure only the status is checked, not the state of the edges.
        if (c.status != Status::Ok)
            continue;
        for (const EdgeCase& e : c.edges) {
            // The lookup must succeed for a dropped edge too: it leaves the boundary list with
            // both sides closed, but still joins its nodes.
            const MBE1* edge = nodes[e.from]->findMBE1To(*nodes[e.to]);
            EXPECT_EQ(directions(*edge), e.after) << e.from << '-' << e.to;
            EXPECT_EQ(boundary.holds(edge), !e.after.empty());
        }
    }
}

} // namespace
} // namespace tessara::mesher
