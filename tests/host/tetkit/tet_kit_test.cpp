/*
 * Builds closed triangulated boxes, has the kit fill them with tetrahedra and judges the result by
 * geometry alone. A Surface gathers nodes and triangles, fill makes the kit's calls in their order
 * and returns an Answer, and expectSoundFill checks volume, flatness, use of the points and
 * survival of the surface. Node numbers count from 1 throughout, so number n is found at index n -
 * 1. Further tests hand over faulty surfaces or stop the work through the progress hook.
 */
#include "interfaces/tet_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <set>

namespace tessara {
namespace {

using Point = std::array<double, 3>;
using Triangle = std::array<std::int32_t, 3>;
using Tet = std::array<std::int32_t, 4>;

// Triangles wind so that their normals point away from the material: out of a box, but into the
// hollow of a cavity.
struct Surface {
    std::vector<Point> nodes;
    std::vector<Triangle> triangles;

    /// A box of `cells` squares along each side, each cut along a random diagonal.
    void addBox(const Point& origin, const Point& size, int cells, bool isCavity = false, unsigned seed = 1) {
        std::mt19937 random(seed);
        std::map<std::array<int, 3>, std::int32_t> numbers;
        // The lattice point is the key, so squares that meet along an edge share its nodes. The
        // map lives for one call: a second box gets numbers of its own even where it touches the
        // first.
        const auto numberAt = [&](int axis, int level, int u, int v) {
            std::array<int, 3> at{};
            at[axis] = level, at[(axis + 1) % 3] = u, at[(axis + 2) % 3] = v;
            const auto [place, isNew] = numbers.emplace(at, nodes.size() + 1);
            if (isNew)
                nodes.push_back({origin[0] + size[0] * at[0] / cells, origin[1] + size[1] * at[1] / cells,
                                 origin[2] + size[2] * at[2] / cells});
            return place->second;
        };
        // One counter runs through axis, side, u and v. With 2 cells, square 17 of 24 gives axis
        // 2, level 2, u 0 and v 1.
        for (int square = 0; square < 6 * cells * cells; ++square) {
            const int axis = square % 3, level = square / 3 % 2 * cells, u = square / 6 % cells, v = square / 6 / cells;
            std::array corners{numberAt(axis, level, u, v), numberAt(axis, level, u + 1, v),
                               numberAt(axis, level, u + 1, v + 1), numberAt(axis, level, u, v + 1)};
            // As listed, the corners give a normal along the positive axis, which is outward for a
            // box on its far side only.
            if ((level == 0) != isCavity)
                std::ranges::reverse(corners);
            // Starting one corner later moves the cut from diagonal 0-2 to diagonal 1-3 and keeps
            // the winding.
            std::ranges::rotate(corners, corners.begin() + random() % 2);
            triangles.push_back({corners[0], corners[1], corners[2]});
            triangles.push_back({corners[0], corners[2], corners[3]});
        }
    }

    /// After this the nodes of a side are coplanar only to rounding.
    void turn() {
        for (Point& p : nodes)
            for (const int axis : {0, 1}) {
                const double a = p[axis], b = p[axis + 1];
                p[axis] = std::cos(0.7) * a - std::sin(0.7) * b;
                p[axis + 1] = std::sin(0.7) * a + std::cos(0.7) * b;
            }
    }
};

struct Answer {
    std::int32_t error = 0;
    std::vector<Point> points; ///< the nodes, then those created
    std::vector<Tet> tets;
};

// The mesh call gives the counts; the arrays are sized from them and filled by further calls on
// the same work array. If meshing fails, the answer holds the input nodes and no tetrahedra.
Answer fill(const Surface& surface, decltype(Ghs3dInterface::progressHook) hook = nullptr) {
    auto nodeCount = std::int32_t(surface.nodes.size()), triangleCount = std::int32_t(surface.triangles.size());
    ghs3dInterface = {nodeCount, hook};
    std::array<std::int32_t, kKitReportWords> work{}, report{};
    std::int32_t none = 0, pointCount = 0, tetCount = 0;
    Answer answer{.points = surface.nodes, .tets = {}};
    ghs3dMesh(0, 6, work.data(), work.size(), nodeCount, surface.nodes[0].data(), triangleCount,
              surface.triangles[0].data(), none, nullptr, nullptr, none, nullptr, none, nullptr, 1, 1.0f, 0, pointCount,
              tetCount, report.data(), answer.error);
    if (answer.error != kKitNoError)
        return answer;
    answer.points.resize(std::size_t(nodeCount) + std::size_t(pointCount));
    answer.tets.resize(std::size_t(tetCount));
    // Without created points, index nodeCount would lie past the end of the array.
    if (pointCount > 0)
        ghs3dGetPoints(work.data(), pointCount, answer.points[std::size_t(nodeCount)].data(), 0, none, answer.error);
    EXPECT_EQ(answer.error, kKitNoError);
    ghs3dGetTets(work.data(), tetCount, answer.tets[0].data(), 0, none, answer.error);
    return answer;
}

double volumeOf(const Answer& answer, const Tet& tet) {
    const auto e = [&](int corner, int axis) {
        return answer.points.at(tet[corner] - 1)[axis % 3] - answer.points.at(tet[0] - 1)[axis % 3];
    };
    // Triple product of the edges from corner 0, positive when corners 0, 1, 2 run
    // counterclockwise seen from corner 3. For the origin and the three unit points it is 1, so
    // the volume is 1/6.
    double sixfold = 0;
    for (int axis = 0; axis < 3; ++axis)
        sixfold += e(3, axis) * (e(1, axis + 1) * e(2, axis + 2) - e(1, axis + 2) * e(2, axis + 1));
    return sixfold / 6;
}

/// The triangle from its least corner on.
Triangle turned(Triangle triangle) {
    // A rotation keeps the sense: {5, 2, 9} becomes {2, 9, 5} but its mirror {5, 9, 2} becomes {2,
    // 5, 9}, so the two sides of a face stay distinct.
    std::ranges::rotate(triangle, std::ranges::min_element(triangle));
    return triangle;
}

void expectSoundFill(const Surface& surface, double volume) {
    const Answer answer = fill(surface);
    ASSERT_EQ(answer.error, kKitNoError);
    std::set<Triangle> outwardFaces;
    std::set<std::int32_t> used;
    double sum = 0, least = HUGE_VAL;
    for (const Tet& t : answer.tets) {
        sum += volumeOf(answer, t);
        least = std::min(least, volumeOf(answer, t));
        used.insert(t.begin(), t.end());
        for (const Triangle& face :
             {Triangle{t[0], t[2], t[1]}, {t[0], t[1], t[3]}, {t[1], t[2], t[3]}, {t[0], t[3], t[2]}})
            outwardFaces.insert(turned(face));
    }
    EXPECT_NEAR(sum / volume, 1.0, 1e-10);
    // The smallest must exceed a millionth of the mean volume; an inverted one is negative and
    // fails here too.
    EXPECT_GT(least, 1e-6 * volume / double(answer.tets.size()));
    EXPECT_EQ(used.size(), answer.points.size());
    // An input triangle that was split, swapped to the other diagonal or left with its tetrahedron
    // on the wrong side is not found.
    for (const Triangle& triangle : surface.triangles)
        ASSERT_TRUE(outwardFaces.contains(turned(triangle)));
}

TEST(TetKit, KeepsCoplanarAndCosphericalSurfacesExactlyAndLeavesNoFlatTetrahedron) {
    for (const int cells : {1, 2, 5})
        for (const double height : {1.0, 0.05})
            for (unsigned seed = 0; seed < 8; ++seed) {
                SCOPED_TRACE(::testing::Message() << cells << " cells, height " << height << ", seed " << seed);
                Surface surface;
                surface.addBox({3, 4, 5}, {1, 1, height}, cells, false, seed);
                // Seeds 0 and 1 stay aligned with the axes, where the nodes of a side are exactly
                // coplanar.
                if (seed > 1)
                    surface.turn();
                expectSoundFill(surface, height);
            }
}

TEST(TetKit, FillsSeveralShellsAndTheirCavities) {
    Surface surface;
    surface.addBox({0, 0, 0}, {4, 4, 4}, 4);
    surface.addBox({1, 1, 1}, {2, 2, 2}, 3, true);
    surface.addBox({6, 0, 0}, {1, 1, 1}, 2);
    // The hollow is filled as well: 4^3 + 1^3 = 65, with nothing taken off for its 2^3.
    expectSoundFill(surface, 65);
}

TEST(TetKit, AnswersBadSurfacesWithAnErrorAndWorksAgainAfterwards) {
    Surface cube;
    cube.addBox({0, 0, 0}, {1, 1, 1}, 2);
    std::map<std::string, Surface> bad;
    (bad["crosses itself"] = cube).addBox({0.3, 0.4, 0.6}, {1, 1, 1}, 2);
    (bad["coincides with itself"] = cube).addBox({0, 0, 0}, {1, 1, 1}, 2, false, 2);
    (bad["is open"] = cube).triangles.pop_back();
    (bad["has no such node"] = cube).triangles[3][1] = 1000;
    (bad["has no number"] = cube).nodes[2][0] = NAN;
    bad["is inside out"].addBox({0, 0, 0}, {1, 1, 1}, 2, true);
    bad["is flat"].addBox({0, 0, 0}, {1, 1, 0}, 2);
    for (const auto& [fault, surface] : bad)
        EXPECT_NE(fill(surface).error, kKitNoError) << fault;
    // The same process must still fill a good surface after all these failures.
    expectSoundFill(cube, 1);
}

TEST(TetKit, HearsAStopWhileItWorks) {
    Surface surface;
    // 100 cells give 6 * 100 * 100 squares, so 120000 triangles: work that lasts long enough for
    // the hook to be asked.
    surface.addBox({0, 0, 0}, {1, 1, 1}, 100);
    static std::int32_t lastCode;
    const auto stopWhenAsked = [](const std::int32_t& code, const std::int32_t&, const std::int32_t&) {
        return (lastCode = code) == kit_report::kStillWorking ? kKitStop : kKitGoOn;
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(fill(surface, stopWhenAsked).error, kKitNoError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // A report of another kind after the stop would have overwritten the code.
    EXPECT_EQ(lastCode, kit_report::kStillWorking);
}

} // namespace
} // namespace tessara
