/*
 * Runs single passes of the face swapper, and the post-processing of a whole face, on small
 * hand-made triangulations. A patch builds a model, places nodes and triangles on its top face and
 * hands the list to the face's attribute, where the passes find it. A test then prepares nodes,
 * edges or parameters, runs a pass and compares entity counts, covered area and the edges present.
 * Counts and registries are global, so the tests keep one patch alive at a time.
 */
#include "mesher/attributes/options.h"
#include "mesher/attributes/parameters.h"
#include "mesher/attributes/run_state.h"
#include "mesher/foundation/angles.h"
#include "mesher/surface/faces/post_process_face.h"
#include "mesher/surface/sizer.h"
#include "mesher/surface/swapper/face_swapper.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/meshes/mesh_fixtures.h"
#include "tests/support/solids/solids.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessara::mesher {
namespace {

using namespace tessara::testing;

using Points = std::vector<std::array<double, 2>>;
using Triangles = std::vector<std::array<int, 3>>;
using Counts = std::array<int, 3>;

// Nodes, edges and triangles, in that order, over the whole mesh and not just one face.
Counts entityCounts() {
    return {MBE0::getCount(), MBE1::getCount(), MBE2::getCount()};
}

/// Hand-made triangles on the top of a slab or of a ball, given as seen from above. Their outline does not move.
class Patch {
public:
    enum class On { Slab, Ball };
    static constexpr double kRadius = 10.0;

    Patch(const Points& points, const Triangles& triangles, On on = On::Slab)
        : run_(on == On::Slab ? box(40, 40, 1).moved({-20, -20, -1}).model()
                              : sphere(kRadius).common(box(30, 30, 10).moved({-15, -15, 4})).model()),
          face_(run_.nearest(kFaceDimension, {0, 0, on == On::Slab ? 0 : kRadius})) {
        setParametersFromSlider(0.0);
        setMesherOption(Option::SurfaceMode, true);
        for (const auto& [x, y] : points) {
            // On the ball the given x and y are lifted onto the sphere, so the points must lie
            // within its radius. The model is the cap above z = 4.
            const double z = on == On::Slab ? 0.0 : std::sqrt(kRadius * kRadius - x * x - y * y);
            nodes_.push_back(&MeshRun::node({x, y, z}, face_));
        }
        PointerList<MBE2> list;
        for (const auto& [a, b, c] : triangles)
            list.append(MBE2::init(face_, on == On::Slab, {nodes_[a], nodes_[b], nodes_[c]}));
        EXPECT_EQ(findAttribute(face_)->setMBE2List(list), Status::Ok);
        // A node inside the patch has as many edges as triangles, while one on the outline has an
        // edge more. Holding the latter still is what keeps the outline, and so the covered area,
        // fixed.
        for (MBE0* node : nodes_)
            node->getPoint().setMovable(node->edgeCount() == node->faceCount());
    }

    Topoid face() const { return face_; }
    MBE0& node(int i) const { return *nodes_[i]; }
    // Null when the two nodes are not joined, which is how the tests tell whether a diagonal was
    // swapped.
    MBE1* edge(int a, int b) const { return node(a).findMBE1To(node(b)); }
    const PointerList<MBE2>& triangles() const { return *findAttribute(face_)->getMBE2List(); }

    /// Runs one pass of a swapper of its own; answers the worst quality after it.
    double run(Status (FaceSwapper::*pass)(), Sizer* sizer = nullptr) const {
        // Marks sit on the nodes and not on the swapper, so they are cleared for a repeated pass
        // to start like the first.
        for (MBE0* node : MBE0::getRegistry())
            node->clearMarks();
        FaceSwapper swapper;
        EXPECT_EQ(swapper.setUpFace(face_, sizer), Status::Ok);
        EXPECT_EQ((swapper.*pass)(), Status::Ok);
        EXPECT_TRUE(auditMesh());
        // A triangle that a pass removes has to leave both the face's list and the registry. The
        // two sizes can be compared because the patch is the whole mesh.
        EXPECT_EQ(triangles().size(), MBE2::getCount());
        return swapper.worstQuality();
    }

    /// As seen from above, where an overlap or an upturned triangle would add to it.
    double coveredArea() const {
        double area = 0.0;
        for (const MBE2* triangle : triangles()) {
            const auto [a, b, c] = triangle->getCornerPositions();
            EXPECT_GT((b - a).cross(c - a).z, 0.0);
            area += std::abs((b - a).cross(c - a).z) / 2;
        }
        return area;
    }

private:
    MeshRun run_;
    // Must stay declared after run_, from which the constructor's initialiser finds the face.
    Topoid face_;
    std::vector<MBE0*> nodes_;
};

/// Node 0 at the origin, joined to `count` nodes round it.
Patch star(int count, Patch::On on = Patch::On::Slab) {
    Points points{{0.0, 0.0}};
    Triangles triangles;
    for (int i = 0; i < count; ++i) {
        const double angle = 2 * kPi * i / count;
        // The rim is an ellipse, so that with four nodes the diagonal from 2 to 4 is 3 long and
        // the one from 1 to 3 is 4 long. That makes the shorter one the expected choice when the
        // centre goes.
        points.push_back({2.0 * std::cos(angle), 1.5 * std::sin(angle)});
        triangles.push_back({0, 1 + i, 1 + (i + 1) % count});
    }
    // The braced return builds the patch in place, so its run is neither copied nor moved.
    return {points, triangles, on};
}

/// Two flat triangles on the long diagonal, from node 0 to node 2, of a rhombus.
Patch rhombus(double halfWidth = 1.0) {
    return {{{-3, 0}, {0, -halfWidth}, {3, 0}, {0, halfWidth}}, {{0, 1, 2}, {0, 2, 3}}};
}

TEST(FaceSwapper, DelaunaySwapsTurnAFanIntoTheDelaunayTriangulation) {
    constexpr int kCorners = 23;
    Points points;
    Triangles fan;
    for (int i = 0; i < kCorners; ++i) {
        const double angle = 2 * kPi * i / kCorners + 0.1;
        points.push_back({9.0 * std::cos(angle), 2.0 * std::sin(angle)});
        if (i >= 2)
            fan.push_back({0, i - 1, i});
    }
    const Patch patch(points, fan);
    const double area = patch.coveredArea();
    const Counts counts = entityCounts();

    double worst = 0.0;
    for (int pass = 0; pass < 4; ++pass) {
        // The pass runs before the exchange, so before receives the worst quality of the previous
        // pass. The first comparison is against 0. The small allowance is for rounding.
        const double before = std::exchange(worst, patch.run(&FaceSwapper::delaunaySwaps));
        EXPECT_GE(worst, before - 1e-6);
    }
    EXPECT_EQ(entityCounts(), counts);
    EXPECT_NEAR(patch.coveredArea(), area, 1e-10);

    // An edge is Delaunay when the two angles opposite it sum to at most 180 degrees. One that is not may stay only
    // because the other diagonal would make a worse triangle, and those are nearly so.
    for (const MBE1* edge : MBE1::getRegistry()) {
        double angles = 0.0;
        // An edge on the outline has a single triangle and so a single angle below 180 degrees,
        // which passes by itself.
        for (const MBE2* triangle : edge->getMBE2List()) {
            const auto [a, b] = edge->getEndPositions();
            const Point3& apex = triangle->getOppositeMBE0(*edge)->getPosition();
            angles += std::acos((a - apex).normalized().dot((b - apex).normalized()));
        }
        EXPECT_LT(angles, 1.02 * kPi);
    }
}

TEST(FaceSwapper, SwapsSpareCreasesAndModelEdgesWithinTheFace) {
    struct Case {
        const char* name;
        std::function<void(MBE1&)> prepare;
        bool swapped;
    };
    const Case cases[] = {
        {"plain", [](MBE1&) {}, true},
        {"crease", [](MBE1& edge) { edge.setNearCrease(true); }, false},
        {"seam", [](MBE1& edge) { edge.createMidPoint().set({}, makeTopoid(kEdgeDimension, 1)); }, false},
    };
    for (const auto pass : {&FaceSwapper::delaunaySwaps, &FaceSwapper::valenceSwaps}) {
        for (const Case& c : cases) {
            const Patch patch = rhombus();
            for (int i = 0; i < 4; ++i)
                patch.node(i).setTargetValence(1 + i % 2);
            c.prepare(*patch.edge(0, 2));
            patch.run(pass);
            EXPECT_EQ(patch.edge(1, 3) != nullptr, c.swapped) << c.name;
            // A swap exchanges one diagonal for the other, so the counts are the same whether or
            // not it took place.
            EXPECT_EQ(entityCounts(), (Counts{4, 5, 2})) << c.name;
        }
    }
}

TEST(FaceSwapper, ValenceSwapsNeedBetterValencesAndNoWorseShape) {
    struct Case {
        const char* name;
        double halfWidth;
        std::array<int, 4> targets;
        bool swapped;
    };
    // Counted in triangles, the nodes have valences 2, 1, 2, 1 with the given diagonal and 1, 2,
    // 1, 2 with the other. Against targets of 6 both miss by 18 in total, and both cut the rhombus
    // into areas of 3 and 3. At a half width of 6 the new diagonal would be 12 long instead of 6,
    // leaving two flat triangles with angles of about 127 degrees.
    const Case cases[] = {
        {"both better", 1.0, {1, 2, 1, 2}, true},
        {"valences on target", 1.0, {2, 1, 2, 1}, false},
        {"shape would suffer", 6.0, {1, 2, 1, 2}, false},
        {"valences no better, areas as equal as before", 1.0, {6, 6, 6, 6}, false},
    };
    for (const Case& c : cases) {
        const Patch patch = rhombus(c.halfWidth);
        for (int i = 0; i < 4; ++i)
            patch.node(i).setTargetValence(c.targets[i]);
        patch.run(&FaceSwapper::valenceSwaps);
        EXPECT_EQ(patch.edge(1, 3) != nullptr, c.swapped) << c.name;
    }
}

TEST(FaceSwapper, RemovesOnlyNodesThatBelongToTheFaceAlone) {
    struct Case {
        const char* name;
        std::function<void(MBPoint&)> prepare;
        bool removed;
    };
    const Case cases[] = {
        {"plain", [](MBPoint&) {}, true},
        {"hard node", [](MBPoint& point) { point.addGeomPoint(makeTopoid(kVertexDimension, 1)); }, false},
        {"seam node", [](MBPoint& point) { point.addGeomPoint(makeTopoid(kEdgeDimension, 1)); }, false},
        {"crease node", [](MBPoint& point) { point.setNearCrease(true); }, false},
    };
    for (const int valence : {3, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " of valence " + std::to_string(valence));
            const Patch patch = star(valence);
            const double area = patch.coveredArea();
            c.prepare(patch.node(0).getPoint());
            // A valence-4 node stays when the face would get a new worst triangle; here the short diagonal gives none.
            patch.run(valence == 3 ? &FaceSwapper::removeValence3Nodes : &FaceSwapper::removeValence4Nodes);

            const int gone = c.removed ? 1 : 0;
            // Both valences lose three edges and two triangles. Valence 3 goes from 4, 6, 3 to 3,
            // 3, 1; valence 4 loses four edges but gains a diagonal, going from 5, 8, 4 to 4, 5,
            // 2.
            EXPECT_EQ(entityCounts(), (Counts{valence + 1 - gone, 2 * valence - 3 * gone, valence - 2 * gone}));
            EXPECT_NEAR(patch.coveredArea(), area, 1e-12);
            if (valence == 4 && c.removed) {
                EXPECT_TRUE(patch.edge(2, 4));
            }
        }
    }
}

TEST(FaceSwapper, RemovesANodeFromACurvedFaceOnlyWithinTheAngleLimit) {
    for (const auto& [limitInDegrees, removed] : {std::pair{75.0, true}, std::pair{10.0, false}}) {
        const Patch patch = star(3, Patch::On::Ball);
        // Set after the patch is made, because its constructor sets the parameters from the
        // slider. The sphere's normal at rim node 1 leans asin(2 / 10), about 11.5 degrees, from
        // that at the centre, which lies between the two limits.
        setMesherParameter(Parameter::AngleLimit, limitInDegrees * kPi / 180);
        patch.run(&FaceSwapper::removeValence3Nodes);
        EXPECT_EQ(MBE2::getCount(), removed ? 1 : 3);
    }
}

/// Two slivers on the tiny edge from node 0 to node 1, in a square.
Patch sliverPair() {
    return {{{-0.005, 0}, {0.005, 0}, {2, 0}, {0, 2}, {-2, 0}, {0, -2}},
            {{0, 1, 3}, {1, 0, 5}, {1, 2, 3}, {0, 3, 4}, {0, 4, 5}, {1, 5, 2}}};
}

TEST(FaceSwapper, CollapsesTheShortEdgeBetweenTwoSlivers) {
    const Patch patch = sliverPair();
    EXPECT_GT(patch.run(&FaceSwapper::collapseSliverEdges), 0.5);
    // Merging nodes 0 and 1 removes their edge and makes one edge each of the pairs running to
    // nodes 3 and 5: 11 edges become 8. The two slivers vanish, and the four triangles left still
    // fill the square of area 8.
    EXPECT_EQ(entityCounts(), (Counts{5, 8, 4}));
    EXPECT_NEAR(patch.coveredArea(), 8.0, 1e-12);
    EXPECT_TRUE(findAttribute(patch.face())->hasCollapsedSlivers());
}

TEST(FaceSwapper, RepairStraightensABentEdgeUnlessAccuracyIsWanted) {
    for (const double accuracy : {0.0, 1.0}) {
        const Patch patch({{-2, 0}, {2, 0}, {0, 2}}, {{0, 1, 2}});
        setMesherParameter(Parameter::RepairAccuracy, accuracy);
        MBE1& bent = *patch.edge(0, 1);
        // The midpoint goes 1.2 into the triangle. The curved side then leaves its ends with a
        // slope of 1.2, steeper than the slope of 1 of the neighbouring sides, so the triangle
        // folds over and its quality is 0.
        ASSERT_EQ(bent.setMidPointOnSurface({0, 1.2, 0}, patch.face(), {}), Status::Ok);
        ASSERT_EQ(patch.triangles().front()->getQuality(), 0.0);

        // The flag is shared by all triangles and building the patch may have set it, so it is
        // cleared to report on this pass alone.
        MBE2::setModifiedFlag(false);
        const double worst = patch.run(&FaceSwapper::fixBadTriangles);
        EXPECT_EQ(MBE2::wasModified(), accuracy == 0.0);
        EXPECT_EQ(worst > 0.01, accuracy == 0.0);
    }
}

TEST(FaceSwapper, RepairRefinesSliversAndKeepsTheFaceCovered) {
    const Patch patch = sliverPair();
    patch.run(&FaceSwapper::fixBadTriangles);
    // Unlike the collapse, which leaves four triangles of these six, the repair has to end with
    // more than it began with.
    EXPECT_GT(MBE2::getCount(), 6);
    EXPECT_NEAR(patch.coveredArea(), 8.0, 1e-9);
}

TEST(FaceSwapper, RefusesWhatIsNotAMeshedFace) {
    const MeshRun run(box(1, 1, 1).model());
    // The first id is not a face at all; the second is a face, but nothing has meshed it.
    for (const int dimension : {kEdgeDimension, kFaceDimension})
        EXPECT_EQ(FaceSwapper().setUpFace(makeTopoid(dimension, 1), nullptr), Status::Failed);
}

TEST(PostProcessFace, DrawsAStrayNodeTowardTheCentreAndLeavesNoLinks) {
    const Patch patch = star(6);
    MBPoint stray({1.2, 0.3, 0}, patch.face());
    ASSERT_EQ(patch.node(0).moveTo(stray, 0.0), Status::Ok);
    ASSERT_EQ(postProcessFaceMesh(patch.face(), 5.0, {}, nullptr), Status::Ok);
    // The rim is symmetric about the origin, so smoothing should pull the node back there from its
    // distance of about 1.24.
    EXPECT_LT(patch.node(0).getPosition().distance({}), stray.position().distance({}) - 0.05);
    for (const MBE2* triangle : patch.triangles())
        EXPECT_EQ(triangle->linkCount(), 0);
}

TEST(PostProcessFace, ATriangleBeyondRepairFailsOnlyWhenAskedTo) {
    for (const bool failIfUnfixed : {false, true}) {
        // All three corners lie on the outline and are held, so the height of 0.001 over a base of
        // 4 cannot be improved by moving a node.
        const Patch patch({{-2, 0}, {2, 0}, {0, 0.001}}, {{0, 1, 2}});
        EXPECT_EQ(postProcessFaceMesh(patch.face(), 5.0, {.failIfUnfixed = failIfUnfixed}, nullptr),
                  failIfUnfixed ? Status::Failed : Status::Ok);
    }
}

} // namespace
} // namespace tessara::mesher
