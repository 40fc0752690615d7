/*
 * Checks the force side of load transfer against totals worked out by hand. Loads are put on a
 * meshed solid and transferred, and the nodal forces in the resulting table are summed into
 * resultants, moments and centres of pressure. The sums use global axes, so a node's force is
 * first turned out of the node's own frame. Where a part is reused for a new case, clearLoads
 * comes first, or the old loads would join the sums. The transfer must have succeeded before the
 * table is read.
 */
#include "tests/mesher/loads/transfer/loaded_part.h"

namespace tessara::testing {
namespace {

const Vector3 kForce(30, -50, 70);

// The error is relative to the wanted vector, which therefore must not be zero.
double errorOf(const Vector3& found, const Vector3& wanted) {
    return (found - wanted).length() / wanted.length();
}

TEST(Forces, EveryKindGivesItsResultantOnEveryKindOfSolid) {
    for (const auto& [name, solid] : solidsOfEveryKind()) {
        SCOPED_TRACE(name);
        LoadedPart part(solid.askew(), -0.3);
        const auto faces = part.all(kFaceDimension);
        // Frames must not change what the forces come to.
        part.add(ClassId::FrictionlessSupport, faces);
        part.addPressure(faces, 2.0);
        ASSERT_TRUE(part.transfers()) << part.live.takeOutput();
        // By the divergence theorem, position dot force summed over a closed surface under
        // pressure p gives -3pV. A box of 10 x 7 x 4 under 2.0 gives -3 * 2 * 280 = -1680. The
        // ratio below is then 1, and would be -1 if the pressure pulled outward.
        double virial = 0.0;
        for (const NodalLoad& load : part.table->getNodalLoads())
            virial += asVector3(part.position(load.node)).dot(part.forceOn(load.node));
        const double size = part.model->size();
        EXPECT_LT(part.resultant().length(), 1e-10 * size * size) << "pressure all round is in balance";
        // Quadratic elements cover a plane exactly but follow a curved face only closely, so
        // curved solids are allowed 2 percent between the meshed volume and the true one.
        const bool flat = std::ranges::all_of(faces, [&](Topoid f) { return part.model->describe(f).kind == "plane"; });
        EXPECT_NEAR(virial / (-3 * 2.0 * part.model->volume()), 1.0, flat ? 1e-10 : 0.02) << "and pushes inward";

        const std::pair<ClassId, int> kinds[] = {{ClassId::FaceForce, kFaceDimension},
                                                 {ClassId::EdgeForce, kEdgeDimension},
                                                 {ClassId::VertexForce, kVertexDimension}};
        for (const auto& [kind, dimension] : kinds) {
            part.clearLoads();
            part.addForce(kind, part.all(dimension), kForce);
            ASSERT_TRUE(part.transfers()) << part.live.takeOutput();
            // Each linked entity takes the full force, not a share of it: the 6 faces of a box
            // come to 6 * (30, -50, 70) = (180, -300, 420).
            EXPECT_LT(errorOf(part.resultant(), kForce * part.model->count(dimension)), 1e-12) << dimension;
        }
    }
}

TEST(Forces, AddUpOnTheNodesOfTheirOwnEntitiesInTheUnitsOfTheDrawing) {
    LoadedPart part(box(10, 7, 4).askew());
    const Topoid top = part.faceAt({5, 3, 4});
    const Topoid edge = part.nearest(kEdgeDimension, {5, 0, 4});
    const auto inPounds = [](TSForceLoad& load) {
        load.setUnitSystem(unit_system::kInch);
        load.setForce(kForce.copyOut());
    };
    part.add<TSForceLoad>(ClassId::FaceForce, {top}, inPounds);
    part.add<TSForceLoad>(ClassId::EdgeForce, {edge}, inPounds);
    part.add<TSForceLoad>(ClassId::VertexForce, {part.nearest(kVertexDimension, {0, 0, 4})}, inPounds);
    part.add<TSPressureLoad>(ClassId::Pressure, {top}, [](auto& load) {
        load.setUnitSystem(unit_system::kMetre);
        load.setPressure(3e6);
    });
    ASSERT_TRUE(part.transfers());

    // One pound-force is 4.4482216 N, so this rounded factor is off by about 4e-7, which the
    // bounds of 1e-6 below leave room for.
    const Vector3 force = kForce * 4.44822;
    // 3e6 Pa is 3 N per square millimetre, and the top measures 10 * 7 = 70 square millimetres, so
    // the pressure pushes down with 210 N.
    const Vector3 push(askewVector({0, 0, -3 * 70}));
    const auto arm = [](const Xyz& point) { return Vector3(askewPoint(point)); };
    Vector3 moment;
    std::set<std::int32_t> loaded;
    for (const NodalLoad& load : part.table->getNodalLoads()) {
        moment += asVector3(part.position(load.node)).cross(part.forceOn(load.node));
        loaded.insert(load.node);
    }
    EXPECT_EQ(loaded, part.nodesOn(top));
    EXPECT_LT(errorOf(part.resultant(), 3 * force + push), 1e-6);
    // The face force and the pressure act at the centroid (5, 3.5, 4), the edge force at the
    // middle of its edge and the vertex force at its corner. A right sum spread wrongly over the
    // nodes fails here.
    EXPECT_LT(errorOf(moment, arm({5, 3.5, 4}).cross(force + push) + (arm({5, 0, 4}) + arm({0, 0, 4})).cross(force)),
              1e-6);
}

TEST(BearingLoad, PressesOnTheFacingHalfOfTheHoleWithTheWholeForce) {
    const struct {
        const char* name;
        Solid solid;
        double radius, length;
    } cases[] = {{"block", holedBlock(12, 12, 6, 3).moved({-6, -6, 0}), 3, 6},
                 {"thin wall", tube(14, 10, 0.3), 10, 0.3},
                 {"long hole", tube(3, 1, 20), 1, 20},
                 {"in metres", holedBlock(12, 12, 6, 3).moved({-6, -6, 0}).scaled(1e-3), 3e-3, 6e-3}};
    for (const auto& [name, solid, radius, length] : cases) {
        SCOPED_TRACE(name);
        LoadedPart part(solid.askew());
        const Topoid hole = part.faceAt({radius, 0, length / 2});
        // One force lies across the hole, one is oblique and one runs along the axis. The
        // resultant must be whole for all three; the centre of pressure is checked for the first
        // alone.
        for (const Xyz& local : {Xyz{60, 80, 0}, Xyz{-60, 80, 50}, Xyz{0, 0, -100}}) {
            const Vector3 force(askewVector(local));
            part.clearLoads();
            part.addForce(ClassId::BearingLoad, {hole}, force);
            ASSERT_TRUE(part.transfers()) << part.live.takeOutput();
            EXPECT_LT(errorOf(part.resultant(), force), 1e-12);
            if (local[2] != 0)
                continue;

            // The tent puts the centre of pressure at 0.795 of the radius, in the middle of the hole's length.
            const Vector3 direction = force.normalized();
            Vector3 centre;
            for (const NodalLoad& load : part.table->getNodalLoads()) {
                const Vector3 offset = part.position(load.node) - Point3(askewPoint({0, 0, length / 2}));
                // The shares add up to 1 because the resultant equals the force, so the weighted
                // offsets give the centre without a division.
                const double share = part.forceOn(load.node).dot(direction) / force.length();
                centre += offset * share;
                // The back of the hole carries nothing but the slight pull that the quadratic shape functions of
                // an element reaching over the edge of the tent give its far nodes.
                EXPECT_TRUE(std::abs(share) < 1e-4 || offset.dot(direction) > -0.9 * radius) << share;
            }
            // For radius 3 and local direction (0.6, 0.8, 0) the centre is due 2.385 from the
            // axis, within 0.09.
            EXPECT_LT((centre - direction * (0.795 * radius)).length(), 0.03 * radius);
        }

        part.clearLoads();
        part.addForce(ClassId::BearingLoad, {hole}, {});
        ASSERT_TRUE(part.transfers());
        EXPECT_TRUE(part.table->getNodalLoads().empty());
    }
}

TEST(Moment, IsRecordedWithItsAxisAndTheNodesOfItsFace) {
    LoadedPart part(cylinder(3, 8).askew());
    const Topoid top = part.faceAt({0, 0, 8});
    const Xyz axes[] = {{1, -2, 3}, {0, 0, -5}, {1, 0, 0}, {0, 2, 0}};
    for (const Xyz& axis : axes) {
        part.add<TSMomentLoad>(ClassId::Moment, {top}, [&](auto& load) {
            load.setUnitSystem(unit_system::kMetre);
            load.setMoment(-2.5, axis);
        });
    }
    ASSERT_TRUE(part.transfers());
    EXPECT_TRUE(part.table->getNodalLoads().empty());
    ASSERT_EQ(part.table->getMoments().size(), std::size(axes));
    // The axis pointer advances with the records, so the moments must come in the order in which
    // they were added.
    for (const Xyz* axis = axes; const MomentLoad& moment : part.table->getMoments()) {
        // -2.5 N m is -2500 N mm. The sign stays in the value, while the z axis of the frame
        // points along the given axis.
        EXPECT_NEAR(moment.moment, -2500.0, 1e-9);
        EXPECT_LT(errorOf(LoadedPart::toGlobal(moment.frame, {0, 0, 1}), Vector3(*axis++).normalized()), 1e-12);
        EXPECT_EQ(std::set(moment.nodes.begin(), moment.nodes.end()), part.nodesOn(top));
        EXPECT_EQ(moment.nodes.size(), part.nodesOn(top).size());
        for (const std::int32_t node : moment.nodes)
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(moment.boxMin[k] <= part.position(node)[k] && part.position(node)[k] <= moment.boxMax[k]);
    }
}

} // namespace
} // namespace tessara::testing
