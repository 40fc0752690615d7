/*
 * Checks the integration of loads over single six-node triangles and three-node edges, and the
 * clipping of one triangle by another, on shapes whose answers are known in closed form. A
 * wedge-mapped load comes from a separate piece that is laid onto the element, so those checks
 * vary the piece as well as the element.
 */
#include "mesher/loads/transfer/load_integration.h"
#include "mesher/loads/transfer/triangle_clip.h"

#include <gtest/gtest.h>

namespace tessara::mesher {
namespace {

Tri6 straightTriangle(const Point3& a, const Point3& b, const Point3& c) {
    // The corners come first, then the mid-side nodes of ab, bc and ca; expectThirdsOf relies on
    // that order.
    return {a, b, c, a.midpoint(b), b.midpoint(c), c.midpoint(a)};
}

/// A uniform load on a straight triangle goes to the mid-side nodes, a third to each.
void expectThirdsOf(const Vector3& total, const Tri6Forces& forces) {
    for (std::size_t k = 0; k < forces.size(); ++k)
        EXPECT_LT((forces[k] - (k < 3 ? Vector3() : total / 3)).length(), 1e-8 * total.length()) << "node " << k;
}

TEST(LoadIntegration, GivesTheConsistentSharesOfStraightElementsAtAnyScale) {
    const Vector3 load(1, -2, 3);
    for (const double size : {1e-4, 1.0, 1e3}) {
        SCOPED_TRACE(size);
        const Point3 a(1.5, 0.5, -1);
        const Point3 b = a + Vector3(2, 1, 0) * size;
        const Point3 c = a + Vector3(0, 2, 1) * size;
        const Tri6 triangle = straightTriangle(a, b, c);
        // The vector has the length of the area and the direction of the normal. At size 1 it is
        // (0.5, -1, 2), so a pressure of 7 gives (3.5, -7, 14) in total.
        const Vector3 area = (b - a).cross(c - a) / 2;
        expectThirdsOf(area * 7, facePressureLoad(triangle, 7));
        expectThirdsOf(load * area.length(), faceVectorLoad(triangle, load));
        expectThirdsOf(load * area.length(), wedgeMappedLoad(triangle, {a, b, c}, load));
        // The piece floats a tenth of the size above the element and is wound the other way round.
        // Neither may change the result or flip its sign.
        const Vector3 lift = area.normalized() * (0.1 * size);
        expectThirdsOf(area * 7, wedgeMappedPressure(triangle, {a + lift, c + lift, b + lift}, {7, 7, 7}));

        // Dividing by the length makes the total equal to the load, which splits into 1/6 for each
        // end and 2/3 for the middle.
        const Edge3Forces forces = edgeLoad({a, b, a.midpoint(b)}, load / a.distance(b));
        for (int k = 0; k < 3; ++k)
            EXPECT_LT((forces[k] - load * (k < 2 ? 1.0 / 6 : 2.0 / 3)).length(), 1e-10);
    }
}

TEST(LoadIntegration, APieceActsThroughItsOwnCentreOfPressure) {
    const Tri6 triangle = straightTriangle({0, 0, 0}, {8, 0, 0}, {0, 8, 0});
    // The piece has area 4 and a mean pressure of (0 + 3 + 0) / 3 = 1, so the total is 4. Linear
    // pressure that peaks at one corner weights the corners 1/4, 1/2, 1/4, which puts the centre
    // at x = (1 + 10 + 1) / 4 = 3 and y = (1 + 2 + 3) / 4 = 1.5.
    const Tri6Forces forces = wedgeMappedPressure(triangle, {{{1, 1, 0}, {5, 1, 0}, {1, 3, 0}}}, {0, 3, 0});
    double total = 0.0;
    Vector3 moment;
    for (std::size_t k = 0; k < forces.size(); ++k) {
        total += forces[k].z;
        moment += asVector3(triangle[k]) * forces[k].z;
    }
    EXPECT_NEAR(total, 4.0, 1e-9);
    EXPECT_LT((moment / total - Vector3(3, 1.5, 0)).length(), 1e-9);
}

TEST(LoadIntegration, ATriangleWithoutAreaTakesNothing) {
    const Tri6 line = straightTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    EXPECT_EQ(facePressureLoad(line, 1), Tri6Forces{});
    EXPECT_EQ(faceVectorLoad(line, {1, 1, 1}), Tri6Forces{});
    EXPECT_EQ(wedgeMappedLoad(line, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {1, 1, 1}), Tri6Forces{});
}

TEST(TriangleClip, KeepsThePartInsideTheWindow) {
    const FlatTriangle window{{{0, 0, 0}, {6, 0, 0}, {0, 6, 0}}};
    const struct {
        const char* name;
        FlatTriangle subject;
        std::size_t count;
        double area;
    } cases[] = {{"far away", {{{9, 9, 0}, {10, 9, 0}, {9, 10, 0}}}, 0, 0},
                 {"beyond one side", {{{5, 5, 0}, {4, 5, 0}, {5, 4, 0}}}, 0, 0},
                 {"touching the first side", {{{0, 1, 0}, {0, 2, 0}, {-1, 1, 0}}}, 0, 0},
                 {"inside, clockwise", {{{1, 1, 0}, {1, 3, 0}, {2, 1, 0}}}, 3, -1},
                 {"around", {{{-1, -1, 0}, {20, -1, 0}, {-1, 20, 0}}}, 3, 18},
                 {"the same", window, 3, 18},
                 {"a star", {{{4, 4, 0}, {-2, 4, 0}, {4, -2, 0}}}, 6, 12}};
    for (const auto& [name, subject, count, area] : cases) {
        // The polygon keeps the winding of the subject, hence the area of -1 for the clockwise
        // one. The star has area 18 and loses three tips of area 2, which leaves 12 and six
        // corners.
        const ClipPolygon polygon = clipTriangle(window, subject);
        EXPECT_EQ(polygon.size(), count) << name;
        double sum = 0.0;
        for (std::size_t j = 2; j < polygon.size(); ++j)
            sum += (polygon[j - 1] - polygon[0]).cross(polygon[j] - polygon[0]).z / 2;
        EXPECT_NEAR(sum, area, 1e-12) << name;
    }
}

} // namespace
} // namespace tessara::mesher
