#include "host/model/step_file.h"
#include "mesher/service/defeature.h"
#include "tests/support/attached_body.h"
#include "tests/support/corpus.h"
#include "tests/support/qel/live_qel.h"
#include "tests/support/solids/solids.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace tessara::mesher {
namespace {

using namespace tessara::testing;

/// How many vertices, edges and faces have gone.
using Counts = std::array<int, 3>;

bool isGone(const MeshAttData& attribute) {
    return attribute.isSuppressed() || attribute.getMaster();
}

/// The faces that are left must close up: every edge is used once each way, and every loop returns to its start.
void expectClosedBoundary() {
    std::map<Topoid, std::array<int, 2>> usesOfEdge;
    for (const MeshAttData* face : getMeshAttTable()->all()) {
        if (!face->isFace() || face->isSuppressed())
            continue;
        std::map<Topoid, int> balanceAtVertex;
        for (const auto& [edge, reversed] : face->getResolvedBoundingEntities()) {
            if (!edge->isEdge())
                continue;
            ++usesOfEdge[edge->id()][reversed];
            const OrientedAttList ends = edge->getResolvedBoundingEntities();
            balanceAtVertex[ends.front().attribute->id()] += reversed ? -1 : 1;
            balanceAtVertex[ends.back().attribute->id()] -= reversed ? -1 : 1;
        }
        for (const auto& [vertex, balance] : balanceAtVertex)
            EXPECT_EQ(balance, 0) << "face " << topoidNumber(face->id()) << " at vertex " << vertex;
    }
    EXPECT_FALSE(usesOfEdge.empty());
    for (const MeshAttData* edge : getMeshAttTable()->all()) {
        if (edge->isEdge() && !isGone(*edge)) {
            EXPECT_EQ(usesOfEdge[edge->id()], (std::array{1, 1})) << "edge " << topoidNumber(edge->id());
        }
    }
}

/// Defeatures at factor 0, where 0.25 % of the model size is short.
Counts defeature() {
    setDefeatureFactor(0.0);
    TSIdList ids;
    EXPECT_EQ(defeatureGeometry(host::SolidModel::kRegionId, ids), Status::Ok);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    expectClosedBoundary();

    Counts gone{};
    for (const MeshAttData* attribute : getMeshAttTable()->all()) {
        const bool collapsedEdge = attribute->isEdge() && attribute->isSuppressed();
        EXPECT_TRUE(ids.contains(attribute->id()) == isGone(*attribute) || collapsedEdge);
        if (isGone(*attribute))
            ++gone[attribute->dimension()];
    }
    return gone;
}

struct Case {
    const char* name;
    Solid solid;
    Counts gone;
};

/// The overlap of two upright cylinders, 50 high.
Solid lens(double radius, double halfWidth) {
    const Solid round = cylinder(radius, 50);
    return round.moved({0, radius - halfWidth, 0}).common(round.moved({0, halfWidth - radius, 0}));
}

/// Bodies about 100 across with features of 0.1.
std::vector<Case> cases() {
    const Solid block = box(60, 60, 40).moved({-30, -30, -40});
    const Solid shaft = cylinder(30, 40).moved({0, 0, -40});
    const Solid sliver = prism({{-10, 0}, {10, 0}, {10, 0.1}}, 50);
    const Solid tinyLens = lens(0.1, 0.03);
    return {
        {"hole", block.cut(cylinder(0.1, 60).moved({0, 0, -50})), {0, 2, 1}},
        {"pin", block.fused(cylinder(0.1, 5)), {0, 2, 2}},
        {"pointed pin", block.fused(cylinder(0.1, 5)).fused(cone(0.1, 0, 0.2).moved({0, 0, 5})), {0, 2, 2}},
        {"low boss", block.fused(cylinder(10, 0.1)), {0, 1, 1}},
        {"shoulder", shaft.fused(cylinder(29.9, 40)), {0, 1, 1}},
        {"fillets", shaft.filleted(0.1), {0, 2, 2}},
        {"eccentric shoulder", shaft.fused(cylinder(29.9, 40).moved({0.01, 0.02, 0})), {0, 1, 1}},
        {"lens", block.imprinted(lens(500, 0.05)), {0, 1, 1}},
        {"chamfer", prism({{0, 0}, {60, 0}, {60, 59.9}, {59.9, 60}, {0, 60}}, 40), {2, 3, 1}},
        {"sliver triangle", block.imprinted(prism({{30, 30}, {29.9, 30}, {30, 10}}, 5)), {1, 2, 1}},
        {"nicked corner", block.cut(sphere(0.1).turned({1, 2, 3}, 20).moved({30, 30, 0})), {2, 3, 1}},
        {"thin layer", block.fused(box(60, 30, 0.1).moved({-30, 0, 0})), {4, 8, 4}},
        {"lens-shaped dent", block.cut(tinyLens.moved({0, 0, -0.04})), {3, 6, 3}},
        // What must stay.
        {"plain block", block, {0, 0, 0}},
        {"slender rod", cylinder(0.1, 100), {0, 0, 0}},
        {"thin plate", box(70, 70, 0.1), {0, 0, 0}},
        {"thin disc", cylinder(35, 0.1), {0, 0, 0}},
        {"thin ring", torus(35, 0.05), {0, 0, 0}},
        {"cone chamfer", shaft.fused(cone(30, 29.9, 0.1)), {0, 0, 0}},
        {"triangular slot", block.cut(sliver.moved({0, 0, -45})), {0, 0, 0}},
        {"lens-shaped hole", block.cut(tinyLens.moved({0, 0, -45})), {0, 0, 0}},
    };
}

TEST(Defeature, SmallFeaturesGoAndTheBoundaryStaysClosed) {
    for (const Case& c : cases()) {
        for (const bool mirrored : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (mirrored ? ", mirrored" : ""));
            const AttachedBody body((mirrored ? c.solid.mirrored() : c.solid).model());
            EXPECT_EQ(defeature(), c.gone);
        }
    }
}

/// Whether a node would be made for the vertex: it lies on an edge or a face that is meshed.
bool isReached(MeshAttData& vertex) {
    return std::ranges::any_of(vertex.getUsingEntities(), [](const OrientedAtt& u) { return !isGone(*u.attribute); }) ||
           !vertex.children().empty();
}

TEST(Defeature, WhicheverEntityCarriesALoadIsStillMeshed) {
    for (const Case& c : cases()) {
        if (c.gone == Counts{})
            continue;
        const auto model = c.solid.model();
        for (const int dimension : {kVertexDimension, kEdgeDimension, kFaceDimension}) {
            for (std::uint32_t number = 1; number <= model->count(dimension); ++number) {
                SCOPED_TRACE(std::string(c.name) + ": " + std::to_string(dimension) + "/" + std::to_string(number));
                model->unlink(1);
                model->link(makeTopoid(dimension, number), 1);
                const AttachedBody body(model);
                defeature();
                MeshAttData& loaded = *findAttribute(makeTopoid(dimension, number));
                EXPECT_FALSE(isGone(loaded));
                EXPECT_TRUE(!loaded.isVertex() || isReached(loaded));
            }
        }
    }
}

TEST(Defeature, AShoulderKeepsItsOuterCircleAndItsNeighboursAreMarked) {
    const AttachedBody body(cylinder(30, 40).moved({0, 0, -40}).fused(cylinder(29.9, 40)).model());
    defeature();
    EXPECT_EQ(body.edgeAt({29.9, 0, 0}).getMaster(), &body.edgeAt({30, 0, 0}));
    EXPECT_TRUE(body.faceAt({29.9, 0, 20}).isBoundaryChanged());
    EXPECT_FALSE(body.faceAt({0, 0, 40}).isBoundaryChanged());
}

TEST(Defeature, AThinStepMovesOntoTheLargerFaceAndLeavesTheNarrowRingFlat) {
    // A collar 0.1 high between a block and a pin, or a counterbore 0.1 deep around a hole: one circle of the band
    // bounds the block's face, the other a ring 1.35 wide. Moving the ring's circle onto the block's face would
    // tilt the ring out of its plane.
    const Solid block = box(60, 60, 40).moved({-30, -30, 0});
    const struct {
        const char* name;
        Solid solid;
        double ringHeight;
    } steps[] = {
        {"collar under a block",
         block.fused(cylinder(5.25, 0.1).moved({0, 0, -0.1})).fused(cylinder(3.9, 5).moved({0, 0, -5.1})), -0.1},
        {"collar on a block",
         block.fused(cylinder(5.25, 0.1).moved({0, 0, 40})).fused(cylinder(3.9, 5).moved({0, 0, 40.1})), 40.1},
        {"counterbore", block.cut(cylinder(5.25, 1).moved({0, 0, 39.9})).cut(cylinder(3.9, 50).moved({0, 0, -5})),
         39.9},
    };
    for (const auto& step : steps) {
        for (const bool mirrored : {false, true}) {
            SCOPED_TRACE(std::string(step.name) + (mirrored ? ", mirrored" : ""));
            const AttachedBody body((mirrored ? step.solid.mirrored() : step.solid).model());
            EXPECT_EQ(defeature(), (Counts{0, 1, 1}));
            const double x = mirrored ? -5.25 : 5.25;
            const double blockFace = step.ringHeight < 0.0 ? 0.0 : 40.0;
            const MeshAttData& ringCircle = body.edgeAt({x, 0, step.ringHeight});
            EXPECT_EQ(ringCircle.getMaster(), nullptr);
            EXPECT_EQ(body.edgeAt({x, 0, blockFace}).getMaster(), &ringCircle);
        }
    }
}

TEST(Defeature, AShortEdgeCollapsesOntoTheEndThatLiesOnEveryFaceOfTheOther) {
    // A short edge of a tapered sliver runs from a vertex on two faces to one where a cylinder also meets them. Were
    // the latter to go, the cylinder's corner would leave its surface and its boundary would fold back on itself.
    const std::vector<CorpusPart> parts = corpusParts();
    const auto part = std::ranges::find(parts, "mambo_s26", &CorpusPart::name);
    if (part == parts.end())
        GTEST_SKIP() << "no ../shared/parts";
    const AttachedBody body(host::readStepFile(part->file));
    defeature();
    const MeshAttData& onCylinder = body.vertexAt({80.4196, 52, 81.6643});
    EXPECT_EQ(onCylinder.getMaster(), nullptr);
    EXPECT_EQ(body.vertexAt({80, 52, 82}).getMaster(), &onCylinder);
}

TEST(Defeature, AShortEdgeLeavesTheNarrowFaceItBoundsInItsPlane) {
    // A notch 0.81 wide and 0.3 deep along the top of a block: its wall's ends are short edges, each from a corner of
    // the narrow floor to one of the top face, whose edges are far the longer. The top's corner moves down onto the
    // floor's plane; raised to the top, the floor's corner would leave the floor's plane by the wall's height.
    const Solid notched = box(100, 100, 40).cut(box(0.81, 100, 0.3).moved({99.19, 0, 39.7}));
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "as built");
        const AttachedBody body((mirrored ? notched.mirrored() : notched).model());
        defeature();
        const double x = mirrored ? -99.19 : 99.19;
        for (const double y : {0.0, 100.0}) {
            const MeshAttData& onFloor = body.vertexAt({x, y, 39.7});
            EXPECT_EQ(onFloor.getMaster(), nullptr);
            EXPECT_EQ(body.vertexAt({x, y, 40}).getMaster(), &onFloor);
        }
    }
}

TEST(Defeature, RefreshingUndoesMergesAndSeesNewLoads) {
    const auto model = prism({{0, 0}, {60, 0}, {60, 59.9}, {59.9, 60}, {0, 60}}, 40).model();
    const LiveQel qel({.prepareHost = [&](TSQel& app) { app.setModelLayer(new host::ModelLayer(model)); }});
    const AttachedBody body(model);
    defeature();
    model->link(makeTopoid(kFaceDimension, 1), 1);
    ASSERT_EQ(refreshDefeaturableFlags(host::SolidModel::kRegionId), Status::Ok);
    for (const MeshAttData* attribute : getMeshAttTable()->all()) {
        EXPECT_TRUE(!attribute->getMaster() && attribute->children().empty());
        EXPECT_EQ(attribute->isDefeaturable(), attribute->id() != makeTopoid(kFaceDimension, 1));
    }
}

} // namespace
} // namespace tessara::mesher
