#include "host/model/step_file.h"
#include "mesher/entities/mbe2.h"
#include "mesher/foundation/angles.h"
#include "mesher/geometry/surface.h"
#include "tests/support/corpus.h"
#include "tests/support/meshes/mesh_audit.h"
#include "tests/support/qel/live_qel.h"
#include "tests/support/solids/solids.h"
#include "tests/support/surface_run.h"

#include <gtest/gtest.h>

#include <map>
#include <ranges>

namespace tessara::mesher {
namespace {

using namespace tessara::testing;

/// The volume within the 6-node triangles, by the divergence theorem: exact, as the integrand is of degree four.
double enclosedVolume() {
    // The six-point rule of degree four: barycentric (a, a, 1 - 2a) and its rotations.
    constexpr std::pair<double, double> kRule[] = {{0.445948490915965, 0.223381589678011},
                                                   {0.091576213509771, 0.109951743655322}};
    double volume = 0.0;
    for (const MBE2* triangle : MBE2::getRegistry()) {
        const Tri6 nodes = triangle->getNodePositions();
        const auto at = [&](double r, double s) {
            const double l[] = {1 - r - s, r, s};
            Vector3 x;
            for (int i = 0; i < 3; ++i)
                x += asVector3(nodes[i]) * (l[i] * (2 * l[i] - 1)) +
                     asVector3(nodes[3 + i]) * (4 * l[i] * l[(i + 1) % 3]);
            return x;
        };
        for (const auto& [a, weight] : kRule) {
            for (const auto& [r, s] : {std::pair{a, a}, std::pair{a, 1 - 2 * a}, std::pair{1 - 2 * a, a}}) {
                // Central differences of a quadratic are exact.
                const Vector3 normal = (at(r + 0.5, s) - at(r - 0.5, s)).cross(at(r, s + 0.5) - at(r, s - 0.5));
                volume += weight * at(r, s).dot(normal) / 6;
            }
        }
    }
    return volume;
}

/// Ids, connections and coordinates of the whole mesh.
std::vector<double> fingerprint() {
    std::vector<double> values;
    for (const MBE2* triangle : MBE2::getRegistry()) {
        values.push_back(triangle->getId());
        for (const MBE0* node : triangle->getMBE0s())
            values.push_back(node->getId());
        for (const Point3& point : triangle->getNodePositions())
            values.insert(values.end(), {point.x, point.y, point.z});
    }
    return values;
}

void expectNothingLinkedOrOpen() {
    for (const MBE1* edge : MBE1::getRegistry()) {
        ASSERT_EQ(edge->linkCount(), 0);
        ASSERT_FALSE(edge->isOnFront());
    }
    for (const MBE2* triangle : MBE2::getRegistry())
        ASSERT_EQ(triangle->linkCount(), 0);
}

/// The face's triangles have its area, their corners on it, and their normals on the side of its own.
void expectFaceCovered(const SurfaceRun& run, Topoid id, double areaTolerance) {
    const MeshAttData& face = *findAttribute(id);
    const host::EntityDescription description = run.model().describe(id);
    SCOPED_TRACE(std::string(description.kind) + " " + std::to_string(topoidNumber(id)));
    EXPECT_TRUE(isFaceMeshAcceptable(id).acceptable);

    double area = 0.0;
    for (const MBE2* triangle : *face.getMBE2List()) {
        area += triangle->getArea();
        SurfacePoint nearest;
        Vector3 surfaceNormal;
        for (const Point3& corner : triangle->getCornerPositions()) {
            // Along the normal, since the search on a NURBS stops short within the surface.
            ASSERT_EQ(face.surface()->projectWithNormal(kNoStartUv, corner, nearest, surfaceNormal), Status::Ok);
            ASSERT_LT(std::abs((corner - nearest.point).dot(surfaceNormal.normalized())), 1e-5 * run.model().size());
        }
        Vector3 normal;
        ASSERT_EQ(triangle->getNormal(0, normal), Status::Ok);
        ASSERT_EQ(face.surface()->projectWithNormal(kNoStartUv, triangle->getCentroid(), nearest, surfaceNormal),
                  Status::Ok);
        ASSERT_GT(normal.dot(surfaceNormal.normalized()), 0.5);
    }
    EXPECT_NEAR(area, description.size, areaTolerance * description.size);
}

void expectSurfaceOfSolid(const SurfaceRun& run, double tolerance) {
    ASSERT_TRUE(auditSurfaceMesh());
    expectNothingLinkedOrOpen();
    for (const Topoid face : run.faces())
        expectFaceCovered(run, face, tolerance);
    EXPECT_NEAR(enclosedVolume(), run.model().volume(), tolerance * run.model().volume());
}

class EverySolid : public ::testing::TestWithParam<NamedSolid> {};

TEST_P(EverySolid, GetsAClosedOutwardSurfaceOfTheRightAreaAndVolume) {
    const std::map<std::string, int> notBalls{
        {"holedBlock", 0}, {"torus", 0}, {"crossDrilledRod", 0}, {"hollowSphere", 4}};
    const auto listed = notBalls.find(GetParam().name);
    const int euler = listed == notBalls.end() ? 2 : listed->second;

    struct Case {
        Solid solid;
        double slider;
        double tolerance;
    };
    const Solid& solid = GetParam().solid;
    const Case cases[] = {{solid, 0.0, 0.02}, {solid.askew(), -1.0, 0.1}, {solid.mirrored().askew(), 1.0, 0.005}};
    for (const Case& c : cases) {
        SCOPED_TRACE("slider " + std::to_string(c.slider));
        SurfaceRun run(c.solid.model(), c.slider);
        ASSERT_TRUE(run.meshSurface()) << "face " << topoidNumber(runState().failedEntity);
        expectSurfaceOfSolid(run, c.tolerance);
        EXPECT_EQ(eulerNumber(), euler);
    }
}

TEST_P(EverySolid, GetsTheSameSurfaceWhereverItsEntitiesLieInMemory) {
    const auto model = GetParam().solid.askew().model();
    const auto meshed = [&] {
        SurfaceRun run(model);
        EXPECT_TRUE(run.meshSurface());
        return fingerprint();
    };
    // The second run gets the storage that the first has freed, in another order.
    const std::vector<double> first = meshed();
    EXPECT_TRUE(first == meshed());
}

INSTANTIATE_TEST_SUITE_P(MeshFace, EverySolid, ::testing::ValuesIn(solidsOfEveryKind()),
                         [](const auto& instance) { return instance.param.name; });

TEST(MeshFace, CoversPolyhedraExactly) {
    const Solid solids[] = {
        box(100, 60, 0.5),
        lBlock(10, 4, 3).askew(),
        prism({{0, 0}, {20, 0}, {20, 1.05}}, 3),
        prism({{0, 0}, {10, 0}, {10, 6}, {5.1, 6}, {5.1, 1}, {4.9, 1}, {4.9, 6}, {0, 6}}, 2),
        box(10, 10, 3).cut(box(2, 2, 3).moved({1, 1, 0})).cut(box(5, 1, 3).moved({4, 7, 0})),
    };
    for (const Solid& solid : solids) {
        SurfaceRun run(solid.model());
        ASSERT_TRUE(run.meshSurface());
        expectSurfaceOfSolid(run, 1e-9);
    }
}

TEST(MeshFace, CoversNurbsFacesThatAreExactlyFlatOrSlender) {
    struct Case {
        const char* name;
        Solid solid;
        double slider;
    };
    const Case cases[] = {
        {"flat ends, in whose plane every line of sight lies", cylinder(3, 10).asNurbs(), 1.0},
        {"a rod, whose seam has ends at either end of the range", cylinder(0.3, 30).asNurbs().askew(), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceRun run(c.solid.model(), c.slider);
        ASSERT_TRUE(run.meshSurface());
        expectSurfaceOfSolid(run, 0.02);
    }
}

TEST(MeshFace, KeepsItsRowsAsTallAsTheyAreWideOnALongFrontAtTheFinestSliders) {
    // A band of many rows round a cylinder: were the legs of new triangles held shorter than their bases, each row
    // would come out finer than the last until the front choked on its own slivers.
    const Solid solid = box(15, 15, 15).fused(cylinder(5, 10).moved({7.5, 7.5, 15}));
    for (const double slider : {2.2, 2.6}) {
        SCOPED_TRACE("slider " + std::to_string(slider));
        SurfaceRun run(solid.model(), slider);
        ASSERT_TRUE(run.meshSurface()) << "face " << topoidNumber(runState().failedEntity);
        expectSurfaceOfSolid(run, 0.005);
    }
}

TEST(MeshFace, AFineFaceOfAnySurfaceMayHoldAsManyTrianglesAsItsAreaNeeds) {
    // A fixed count would stop the front on every large or finely meshed face whose box does not hold it.
    struct Case {
        const char* name;
        Solid solid;
        double slider;
    };
    const Case cases[] = {{"sphere", sphere(10), 1.5}, {"torus", torus(10, 3), 2.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceRun run(c.solid.model(), c.slider);
        ASSERT_TRUE(run.meshSurface()) << "face " << topoidNumber(runState().failedEntity);
        expectSurfaceOfSolid(run, 0.005);
        const auto triangles = [](Topoid face) { return findAttribute(face)->getMBE2List()->size(); };
        EXPECT_GT(std::ranges::max(run.faces() | std::views::transform(triangles)), 5000);
    }
}

TEST(MeshFace, AFaceMayHoldTheTrianglesThatItsOwnEdgesNeedWhereTheSizerKnowsNoSmallerSize) {
    // Small rounds beside large faces, with a sizer that holds none of their edges, as one whose search misses them.
    SurfaceRun run(box(40, 30, 20).filleted(0.5).asNurbs().askew().model());
    ASSERT_TRUE(run.meshEdges());
    Sizer sourceless;
    for (const Topoid face : run.faces())
        ASSERT_EQ(meshFace(face, sourceless), Status::Ok) << "face " << topoidNumber(face);
    // A corner of a round in four flat-sided triangles falls short of its sphere by 0.8 %.
    expectSurfaceOfSolid(run, 0.01);
}

TEST(MeshFace, ClosesTheSurfaceOverASliverWhoseSidesHaveMerged) {
    // At the finest setting the sides of the chamfer merge along only a part of its length.
    const Solid chamfered = prism({{0, 0}, {10, 0}, {10, 5}, {9.995, 5.005}, {0, 5.005}}, 3).askew();
    for (const double slider : {0.0, 1.0}) {
        SurfaceRun run(chamfered.model(), slider);
        ASSERT_TRUE(run.meshSurface());
        // Where the sides merge all along, the chamfer has closed up and is not meshed at all.
        const MeshAttData& chamfer = run.faceAt(Point3(askewPoint({9.9975, 5.0025, 1.5})));
        EXPECT_TRUE(chamfer.isSuppressed() ? chamfer.getMBE2List() == nullptr || chamfer.getMBE2List()->empty()
                                           : chamfer.isBoundaryChanged());
        EXPECT_TRUE(auditSurfaceMesh());
        EXPECT_EQ(eulerNumber(), 2);
        EXPECT_NEAR(enclosedVolume(), run.model().volume(), 1e-3 * run.model().volume());
    }
}

TEST(MeshFace, MeshesItsOwnBoundaryOnceAndPassesBySuppressedFaces) {
    SurfaceRun run(box(3, 2, 1).model());
    const Topoid top = run.faceAt({1, 1, 1}).id();
    ASSERT_TRUE(run.meshEdges());
    run.faceAt({1, 1, 0}).setSuppressed(true);
    ASSERT_TRUE(run.meshFaces());
    EXPECT_EQ(run.faceAt({1, 1, 0}).getMBE2List(), nullptr);

    const std::vector<double> before = fingerprint();
    ASSERT_EQ(meshFace(top, run.sizer()), Status::Ok);
    EXPECT_TRUE(fingerprint() == before);

    ASSERT_EQ(deleteFaceMesh(top), Status::Ok);
    EXPECT_NEAR(surfaceArea(), 10.0, 1e-9);
    ASSERT_EQ(meshFace(top, run.sizer()), Status::Ok);
    expectFaceCovered(run, top, 1e-9);
}

TEST(MeshFace, AFaceThatCannotBeMeshedFailsIsNamedAndLeavesNothingLinked) {
    struct Case {
        const char* name;
        Solid solid;
        Point3 onFace;
        void (*spoil)(MeshAttData& face);
    };
    const auto openBoundary = [](MeshAttData& face) {
        face.getBoundingEntities().front().attribute->setSuppressed(true);
    };
    const Case cases[] = {
        {"no geometry", box(3, 2, 1), {1, 1, 1}, [](MeshAttData& face) { face.geom() = Geom(); }},
        {"open plane", box(3, 2, 1), {1, 1, 1}, openBoundary},
        {"open cylinder", cylinder(2, 5), {2, 0, 2}, openBoundary},
        {"plane inside out", box(3, 2, 1), {1, 1, 1}, [](MeshAttData& face) { face.surface()->flipSense(); }},
        {"needle", prism({{0, 0}, {20, 0}, {20, 0.05}}, 3), {19, 0.02, 3}, [](MeshAttData&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceRun run(c.solid.model());
        MeshAttData& face = run.faceAt(c.onFace);
        ASSERT_TRUE(run.meshEdges());
        c.spoil(face);
        EXPECT_EQ(meshFace(face.id(), run.sizer()), Status::Failed);
        EXPECT_EQ(runState().failedEntity, face.id());
        EXPECT_TRUE(auditMesh());
        expectNothingLinkedOrOpen();
    }
}

TEST(MeshFace, ACancelAtAnyMomentLeavesNothingLinkedAndBlamesNoFace) {
    static int callsLeft;
    const auto model = cylinder(3, 6).model();
    for (int calls = 1;; calls *= 3) {
        SurfaceRun run(model);
        ASSERT_TRUE(run.meshEdges());
        callsLeft = calls;
        runState().progress = [](int, const char*) { return --callsLeft > 0 ? 1 : 0; };
        if (run.meshFaces()) {
            EXPECT_GT(callsLeft, 0);
            break;
        }
        EXPECT_TRUE(runState().cancelFlag);
        EXPECT_EQ(runState().failedEntity, 0u);
        EXPECT_TRUE(auditMesh());
        expectNothingLinkedOrOpen();
    }
}

TEST(RemeshFace, ReplacesTheTrianglesRoundABadOneAndKeepsTheSurfaceWhole) {
    struct Case {
        const char* name;
        Solid solid;
        Point3 near; ///< the triangle to spoil
    };
    const Case cases[] = {
        {"middle of a plane", box(10, 8, 3), {5, 4, 3}},
        {"corner of a plane", box(10, 8, 3), {0.1, 0.1, 3}},
        {"cylinder", cylinder(3, 10), {3, 0, 5}},
        {"apex of a cone", cone(4, 0, 8), {0.01, 0, 7.98}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceRun run(c.solid.model(), 0.5);
        ASSERT_TRUE(run.meshSurface());
        const MeshAttData& face = run.faceAt(c.near);
        MBE2* bad = std::ranges::min(*face.getMBE2List(), {},
                                     [&](const MBE2* triangle) { return triangle->getCentroid().distance(c.near); });
        const std::int32_t badId = bad->getId();
        const std::int32_t firstNewId = MBE2::getNextId();
        bad->setQuality(0.0);
        EXPECT_FALSE(isFaceMeshAcceptable(face.id()).acceptable);

        ASSERT_EQ(remeshFace(face.id(), run.sizer()), Status::Ok);
        EXPECT_EQ(MBE2::findById(badId), nullptr);
        const auto isOld = [&](const MBE2* triangle) { return triangle->getId() < firstNewId; };
        EXPECT_GT(std::ranges::count_if(*face.getMBE2List(), isOld), face.getMBE2List()->size() / 2);
        expectSurfaceOfSolid(run, 0.02);
    }
}

TEST(MeshFace, HostileFacesEndInASoundSurfaceOrAFailureThatNamesAFace) {
    struct Case {
        const char* name;
        Solid solid;
        bool meshes = true; ///< a corner below about 0.7 degrees fails by design
    };
    const Case cases[] = {
        {"narrow neck", prism({{0, 0},
                               {10, 0},
                               {10, 4.98},
                               {20, 4.98},
                               {20, 0},
                               {30, 0},
                               {30, 10},
                               {20, 10},
                               {20, 5.02},
                               {10, 5.02},
                               {10, 10},
                               {0, 10}},
                              2)},
        {"slit almost through", box(10, 8, 3).cut(box(0.02, 7.9, 3).moved({5, 0, 0}))},
        {"hole grazing a side", box(10, 8, 4).cut(cylinder(1, 4).moved({1.03, 4, 0}))},
        {"3 degree wedge", prism({{0, 0}, {20, 0}, {20, 20 * std::tan(3 * kPi / 180)}}, 2)},
        {"0.3 degree wedge", prism({{0, 0}, {20, 0}, {20, 20 * std::tan(0.3 * kPi / 180)}}, 2), false},
        {"needle slit", box(10, 8, 3).cut(box(0.002, 7.99, 3).moved({5, 0, 0}))},
        {"tube with a thin wall", tube(5, 4.95, 6).askew()},
        {"cusp between a hole and a tangent plane", box(10, 8, 4).cut(cylinder(2, 4).moved({5, 2, 0}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const double slider : {0.0, 1.0}) {
            SurfaceRun run(c.solid.model(), slider);
            const bool meshed = run.meshSurface();
            EXPECT_EQ(meshed, c.meshes) << "slider " << slider;
            if (meshed) {
                double area = 0.0;
                for (const Topoid face : run.faces())
                    area += run.model().describe(face).size;
                EXPECT_TRUE(auditSurfaceMesh());
                EXPECT_NEAR(surfaceArea(), area, 0.02 * area);
            } else {
                EXPECT_EQ(topoidDimension(runState().failedEntity), kFaceDimension);
                EXPECT_TRUE(auditMesh());
                expectNothingLinkedOrOpen();
            }
        }
    }
}

TEST(MeshFace, GivesRealPartsAClosedSurfaceOfTheirAreaTheSameOnEveryRun) {
    const std::vector<CorpusPart> parts = corpusParts();
    if (parts.empty())
        GTEST_SKIP() << "no ../shared/parts";
    for (const CorpusPart& part : parts) {
        if (part.tier != "basic" && part.tier != "machined")
            continue;
        SCOPED_TRACE(part.name);
        const auto model = host::readStepFile(part.file);
        const auto meshed = [&] {
            SurfaceRun run(model);
            EXPECT_TRUE(run.meshSurface()) << "face " << topoidNumber(runState().failedEntity);
            EXPECT_TRUE(auditSurfaceMesh());
            EXPECT_NEAR(surfaceArea(), part.area, 0.02 * part.area);
            return fingerprint();
        };
        const std::vector<double> first = meshed();
        EXPECT_TRUE(first == meshed());
    }
}

TEST(MeshFace, MeshesFacesWhoseBoundaryTheCollapseHasMovedOffThem) {
    // Collapsed at a length beyond its rounds, the rounded disc keeps a few nodes at the corners of the rounds: the
    // flat ends' boundaries then stand a radius off their planes, where no triangle along them could come within the
    // chordal tolerance of the surface.
    LiveQel live;
    live.set("tsmesh defeaturePercent", "0.1");
    SurfaceRun run(cylinder(5, 10).filleted(1).model());
    ASSERT_TRUE(run.meshSurface()) << "face " << topoidNumber(runState().failedEntity);
    EXPECT_TRUE(auditSurfaceMesh());
    expectNothingLinkedOrOpen();
    EXPECT_EQ(eulerNumber(), 2);
    for (const Topoid face : run.faces()) {
        const PointerList<MBE2>* triangles = findAttribute(face)->getMBE2List();
        if (triangles && !triangles->empty()) {
            EXPECT_TRUE(isFaceMeshAcceptable(face).acceptable) << "face " << topoidNumber(face);
        }
    }
    // The rounds are gone, and what is left holds the volume as closely as a mesh handed over must.
    EXPECT_NEAR(enclosedVolume(), run.model().volume(), 0.02 * run.model().volume());
}

TEST(MeshFace, MeshesRealPartsAtTheSlidersWhereTheyOnceFailed) {
    // A drilled hole bites into the rim of a wide groove, and the arc of the bite bulges so far from its chord that a
    // side from the groove's end to its far rim once passed over it. In the others a flat side leaves a round tangent
    // to it, and closing the cusp between them once moved the round's rim onto the flat, off its cylinder by more than
    // the finest slider's triangles could follow.
    std::map<std::string, double> cases{{"printer_base_spoolholder", 1.0}};
#ifndef __SANITIZE_ADDRESS__
    // Each of these is a surface of a million triangles or more: a minute in all here, far longer than the sanitizers'
    // run allows a test, whose other tests go through the same merges at coarser sliders.
    cases.insert({{"mambo_m3", 2.9}, {"mambo_s5", 2.9}, {"mambo_s24", 2.9}});
#endif
    const std::vector<CorpusPart> parts = corpusParts();
    if (parts.empty())
        GTEST_SKIP() << "no ../shared/parts";
    for (const CorpusPart& part : parts) {
        const auto listed = cases.find(part.name);
        if (listed == cases.end())
            continue;
        SCOPED_TRACE(part.name);
        SurfaceRun run(host::readStepFile(part.file), listed->second);
        ASSERT_TRUE(run.meshSurface()) << "face " << topoidNumber(runState().failedEntity);
        EXPECT_TRUE(auditSurfaceMesh());
        EXPECT_NEAR(surfaceArea(), part.area, 0.02 * part.area);
    }
}

TEST(MeshFace, FailsARealPartWhoseCornerNeighbourASplitLeavesAsLongAsBefore) {
    // Closed down to a few long edges, at 0.2 of its diagonal, a face of this part has a corner at which the split of
    // the neighbour leaves the half at the corner as long as the whole, so that it would be split without end.
    const std::vector<CorpusPart> parts = corpusParts();
    const auto part = std::ranges::find(parts, "mambo_m9", &CorpusPart::name);
    if (part == parts.end())
        GTEST_SKIP() << "no ../shared/parts";
    LiveQel live;
    live.set("tsmesh defeaturePercent", "0.2");
    SurfaceRun run(host::readStepFile(part->file));
    ASSERT_TRUE(run.meshEdges());
    EXPECT_FALSE(run.meshFaces());
    EXPECT_EQ(topoidDimension(runState().failedEntity), kFaceDimension);
}

} // namespace
} // namespace tessara::mesher
