/*
 * Checks the attributes that the mesher derives from a model's vertices, edges and faces: their
 * geometry class, tolerances, priorities, protection by loads and measures of narrowness. Most
 * tests attach a solid through AttachedBody, which fills the attribute table, and then look up a
 * face by a point on it or an attribute by its id. The OddEntities fixture instead plays the model
 * root itself and initialises one attribute at a time from a hand-made entity.
 */
#include "mesher/attributes/mb_point.h"
#include "mesher/geometry/curve.h"
#include "mesher/geometry/surface.h"
#include "tests/support/attached_body.h"
#include "tests/support/fake_host.h"
#include "tests/support/fake_host_data.h"
#include "tests/support/solids/solids.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessara::mesher {
namespace {

using namespace tessara::testing;

TEST(AttributeSetup, EveryEntityGetsItsGeometryInTheMeshersOwnClassWhereThereIsOne) {
    for (const NamedSolid& named : solidsOfEveryKind()) {
        SCOPED_TRACE(named.name);
        const AttachedBody body(named.solid.askew().model());
        const host::SolidModel& model = body.model();
        ASSERT_EQ(getMeshAttTable()->all().size(), model.count(0) + model.count(1) + model.count(2) + 1);
        for (const MeshAttData* attribute : getMeshAttTable()->all()) {
            const GeomType type = attribute->entity().geomType();
            if (attribute->isVertex()) {
                EXPECT_LT(attribute->point()->position().distance(Point3(model.describe(attribute->id()).point)), 1e-5);
            } else if (attribute->isEdge()) {
                // Comparing two truth values checks both directions: other types must not fall
                // back to the host, and these two must.
                EXPECT_EQ(attribute->curve()->kind() == CurveKind::HostEvaluated,
                          type == GeomType::OtherCurve || type == GeomType::OtherCurve2);
            } else if (attribute->isFace()) {
                EXPECT_EQ(attribute->surface()->surfaceKind() == SurfaceKind::HostEvaluated,
                          type == GeomType::OtherSurface || type == GeomType::OtherSurface2);
            }
        }
    }
}

TEST(AttributeSetup, SizesAndTolerancesFollowTheModel) {
    const AttachedBody body(holedBlock(12, 4, 3, 1).model());
    // The diagonal of the block: sqrt(12^2 + 4^2 + 3^2) = 13. The point tolerance below is its
    // square times 1e-10.
    EXPECT_DOUBLE_EQ(getMesherParameter(Parameter::ModelSize), 13.0);
    EXPECT_DOUBLE_EQ(getMesherParameter(Parameter::PointTolerance), 169e-10);
    // The box is widened beyond the block by 0.025 of half the diagonal, 0.1625 here.
    EXPECT_NEAR(modelBox().max(0), 12 + 0.025 * 6.5, 1e-5);
    // The end face is 4 by 3 with diagonal 5, and 5^2 * 1e-8 gives its tolerance. The point in the
    // next line is on the wall of the hole.
    EXPECT_DOUBLE_EQ(body.faceAt({0, 2, 1.5}).getTolerance(), 25e-8);
    EXPECT_DOUBLE_EQ(body.faceAt({7, 2, 1.5}).getTolerance(), 1e-8);
    // A plane with four lines; a closed cylinder with two circles.
    EXPECT_EQ(body.faceAt({0, 2, 1.5}).getPriority(), 10 + 4 * 3);
    EXPECT_EQ(body.faceAt({7, 2, 1.5}).getPriority(), 20 + 100 + 2 * 6);
}

TEST(AttributeSetup, LoadsProtectOnlyTheEntityThatCarriesThem) {
    const auto model = box(1, 1, 1).model();
    const Topoid lastFace = makeTopoid(kFaceDimension, 6);
    // The loads are linked before the body is attached, because the attributes are set up then.
    model->link(lastFace, 1);
    model->link(makeTopoid(kVertexDimension, 1), 2);
    const AttachedBody body(model);
    EXPECT_FALSE(findAttribute(makeTopoid(kVertexDimension, 1))->isDefeaturable());
    EXPECT_TRUE(findAttribute(makeTopoid(kVertexDimension, 2))->isDefeaturable());
    EXPECT_FALSE(findAttribute(lastFace)->isDefeaturable());
    // The edges around the loaded face can still be defeatured, but no longer count as
    // user-defeaturable.
    for (const OrientedAtt& edge : findAttribute(lastFace)->getBoundingEntities()) {
        EXPECT_TRUE(edge.attribute->isDefeaturable());
        EXPECT_FALSE(edge.attribute->isUserDefeaturable());
    }
}

TEST(SizeMeasure, NarrowFacesGetTheirCodeAndWidthAtAnyScale) {
    using enum FeatureCode;
    struct Case {
        const char* name;
        Solid solid;
        // Picks the face under test, in the coordinates of the solid before it is scaled and set
        // askew.
        Xyz onFace;
        FeatureCode code;
        double measure;
    };
    const double none = MeshAttData::kNoSizeMeasure;
    const double tan5 = std::tan(5 * M_PI / 180);
    // The measure is a width across the face: 5 - 4 for the washer, the slant sqrt(2^2 + 4^2) for
    // the cone, the chord of a quarter circle of radius 1 for the fillet, and the chord from (5,
    // 0) to (4, 3) for the zone. The band gives its height 3, but the rod its radius 1. For wedge
    // and flat triangle it is the height, about 8.7 and 4.4.
    const Case cases[] = {
        {"washer", tube(5, 4, 3), {4.5, 0, 3}, Annulus, 1},
        {"band", cylinder(10, 3), {10, 0, 1}, CylinderBand, 3},
        {"rod", cylinder(1, 3), {1, 0, 1}, SlenderCylinder, 1},
        {"cone", cone(3, 1, 4), {2, 0, 2}, ConeBand, std::sqrt(20)},
        {"fillet", cylinder(5, 6).filleted(1), {4.7, 0, 5.7}, TorusBand, std::sqrt(2)},
        {"zone", sphere(5).common(cylinder(6, 3)), {4.8, 0, 1.4}, SphereBand, std::sqrt(10)},
        {"strip", box(100, 2, 30), {50, 1, 30}, None, 2},
        {"wedge", prism({{0, 0}, {100, 0}, {100, 100 * tan5}}, 30), {80, 2, 30}, None, 100 * tan5},
        // Its edges differ too little in length to count as elongated: only the sharp tips tell.
        {"flat triangle", prism({{0, 0}, {100, 0}, {50, 50 * tan5}}, 30), {50, 2, 30}, None, 50 * tan5},
        {"square", box(10, 10, 10), {5, 5, 10}, None, none},
        {"disc", cylinder(10, 3), {0, 0, 3}, None, none},
        {"strip with a hole", holedBlock(100, 2, 30, 0.5), {20, 1, 30}, None, none},
    };
    for (const Case& c : cases) {
        // 1024 is a power of two, so scaling by it adds no rounding to the dimensions.
        for (const double scale : {1.0, 1024.0}) {
            SCOPED_TRACE(std::string(c.name) + " x " + std::to_string(scale));
            const AttachedBody body(c.solid.scaled(scale).askew().model());
            // The point goes through the same steps as the solid, first the scale and then the
            // tilt, or it would miss the face.
            const MeshAttData& face =
                body.faceAt(askewPoint({c.onFace[0] * scale, c.onFace[1] * scale, c.onFace[2] * scale}));
            EXPECT_EQ(face.getFeatureCode(), c.code);
            // The value for no measure does not grow with the solid, so it is compared as it
            // stands and not divided by the scale.
            if (c.measure == none)
                EXPECT_EQ(face.getSizeMeasure(), none);
            else
                EXPECT_NEAR(face.getSizeMeasure() / scale, c.measure, 1e-6 * c.measure);
        }
    }
}

TEST(SizeMeasure, AnEccentricWasherIsJustAFaceWithTwoEdges) {
    // The hole is 0.001 off centre, so the width runs from 0.999 to 1.001; that is enough to lose
    // the annulus code but not the measure.
    const AttachedBody body(cylinder(5, 1).cut(cylinder(4, 1).moved({0.001, 0, 0})).model());
    const MeshAttData& face = body.faceAt({4.5, 0, 1});
    EXPECT_EQ(face.getFeatureCode(), FeatureCode::TwoEdges);
    EXPECT_NEAR(face.getSizeMeasure(), 1.0, 0.001);
}

/// Single entities of a hand-made host, for what a sound CAD model never hands over.
class OddEntities : public ::testing::Test, private QelModelRoot {
protected:
    OddEntities() { runState().root = this; }
    // Clears the root, which points to this fixture.
    ~OddEntities() override { runState() = {}; }

    Status init(const QelEntity& entity) {
        // Set first, because getEntity returns this entity for whatever id is asked.
        entity_ = &entity;
        attribute = std::make_unique<MeshAttData>();
        return attribute->initFromEntity(entity.id(), box_);
    }

    FakeHost host;
    std::unique_ptr<MeshAttData> attribute;
    // Closed, with half-axes 2 and 1; it starts and ends at (2, 0, 0).
    const FakeCurve ellipse{[](double t) { return Xyz{2 * std::cos(t), std::sin(t), 0}; }, 0, 2 * M_PI};

private:
    const QelEntity* getRegion() const override { return nullptr; }
    const QelEntity* getEntity(Topoid) const override { return entity_; }
    void getAttachedIds(Topoid, TSIdList&) const override {}

    const QelEntity* entity_ = nullptr;
    Box box_;
};

TEST_F(OddEntities, OnlyTheLoneVertexOfAnEdgeMovesToTheStartOfItsCurve) {
    const FakeEntity& closed = host.edge(GeomType::OtherCurve, ellipse, {{2.001, 0, 0}});
    // The entity initialised is the edge's vertex, not the edge. It was given at 2.001 and moves
    // to where the curve starts.
    ASSERT_EQ(init(closed.firstDownUse()->usedEntity()), Status::Ok);
    EXPECT_EQ(attribute->point()->position(), Point3(2, 0, 0));

    const FakeCurve line([](double t) { return Xyz{t, 0, 0}; }, 0, 1);
    const FakeEntity& open = host.edge(GeomType::Line, line, {{0, 0, 0}, {1, 0, 0}});
    // The second vertex of an open edge; moved to the start of the curve, it would land on the
    // origin.
    ASSERT_EQ(init(open.firstDownUse()->nextDown()->usedEntity()), Status::Ok);
    EXPECT_EQ(attribute->point()->position(), Point3(1, 0, 0));
}

TEST_F(OddEntities, ARefusedCurveIsLeftToTheHostAndAnUnknownTypeFails) {
    // Called an open arc but given one end only, so the mesher's own circle refuses it and the
    // attribute keeps the host's evaluation.
    FakeEntity& arcWithOneEnd = host.edge(GeomType::Circle, ellipse, {{2, 0, 0}});
    arcWithOneEnd.setClosure(Closure::OpenArc).setData(FakeCircleData({}, 2, {0, 0, 1}, {2, 0, 0}));
    ASSERT_EQ(init(arcWithOneEnd), Status::Ok);
    EXPECT_EQ(attribute->curve()->kind(), CurveKind::HostEvaluated);

    EXPECT_EQ(init(host.entity(kEdgeDimension, GeomType::Arc)), Status::Failed);
    // A face without geometry is accepted, unlike the edge type above, and has no shape to
    // evaluate.
    ASSERT_EQ(init(host.entity(kFaceDimension, GeomType::None)), Status::Ok);
    EXPECT_TRUE(attribute->geom().isNone());
}

} // namespace
} // namespace tessara::mesher
