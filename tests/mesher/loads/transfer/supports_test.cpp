/*
 * Checks along which directions nodes are held, and at what motion, after supports and
 * displacements have been transferred. A test collects the wanted directions per node from the
 * geometry, one entity after another, and hands them to a helper that compares them with the table
 * in global axes. The helpers compare spans, so a check does not depend on the frame that the
 * table chose for a node, and a node without wanted directions must be free. Displacements that
 * contradict a support must make the transfer fail.
 */
#include "tests/mesher/loads/transfer/loaded_part.h"

namespace tessara::testing {
namespace {

using Directions = std::map<std::int32_t, std::vector<Vector3>>;

/// Every node holds the span of its wanted directions, at 0, and nothing more.
void expectHeld(const LoadedPart& part, Directions wanted) {
    for (std::int32_t node = 0; node < part.mesh->getNodeCount(); ++node) {
        // Takes away the part of a direction that lies along the axes. This works because the axes
        // passed in are perpendicular to one another and of unit length.
        const auto rest = [](Vector3 direction, const std::vector<Vector3>& axes) {
            for (const Vector3& axis : axes)
                direction -= axis * axis.dot(direction);
            return direction;
        };
        const std::vector<Vector3> held = part.heldAxes(node);
        std::vector<Vector3> basis;
        for (const Vector3& direction : wanted[node]) {
            ASSERT_LT(rest(direction, held).length(), 1e-4) << "node " << node;
            // The basis grows only by directions that add something new. A node wanting (1, 0, 0),
            // (0, 1, 0) and (1, 0, 0) again ends with two. Tangent faces give nearly equal
            // normals, which the gap of 1e-3 merges into one.
            if (rest(direction, basis).length() > 1e-3)
                basis.push_back(rest(direction, basis).normalized());
        }
        // The wanted directions all lie in the held span, so equal counts mean that both spans are
        // the same and nothing extra is held.
        ASSERT_EQ(held.size(), basis.size()) << "node " << node;
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(part.table->getConstraint(node, k).value_or(0.0), 0.0);
    }
}

void want(Directions& wanted, const LoadedPart& part, Topoid entity, const std::vector<Vector3>& directions) {
    // nodesOn includes the boundary, so a node on a shared edge collects directions from both
    // faces.
    for (const std::int32_t node : part.nodesOn(entity))
        wanted[node].insert(wanted[node].end(), directions.begin(), directions.end());
}

/// The normal of a face at each of its nodes, as the host has it.
void wantNormals(Directions& wanted, const LoadedPart& part, Topoid face) {
    // The sign of a normal has no effect on the checks: a span ignores it, and a support's normal
    // is held at 0.
    const QelSurfaceGeom& surface = *part.model->getEntity(face)->surfaceGeom();
    for (const std::int32_t node : part.nodesOn(face)) {
        Xyz position = part.position(node).copyOut();
        // A node on an edge is first brought onto the curve of that edge, so that the faces
        // meeting there take their normals at the same point.
        if (const Topoid on = part.mesh->getNode(node).getTopoid(); topoidDimension(on) == kEdgeDimension)
            position = part.model->getEntity(on)->curveGeom()->project(position, kNoStart).point;
        const Uv uv = surface.project(position, {kNoStart, kNoStart}).uv;
        wanted[node].push_back(Vector3(surface.normal(uv.u, uv.v)).normalized());
    }
}

TEST(Supports, AFixedOneHoldsTheNodesOfItsEntityAndNoOthers) {
    // The cone has its base of radius 4 at z = 0 and its tip at z = 6, so the point (2, 0, 3) lies
    // on the slanted side, and the fixed vertex is the tip.
    LoadedPart part(cone(4, 0, 6).askew());
    const std::pair<ClassId, Topoid> cases[] = {{ClassId::FixedFace, part.faceAt({0, 0, 0})},
                                                {ClassId::FixedCylinder, part.faceAt({2, 0, 3})},
                                                {ClassId::FixedEdge, part.nearest(kEdgeDimension, {4, 0, 0})},
                                                {ClassId::FixedVertex, part.nearest(kVertexDimension, {0, 0, 6})}};
    for (const auto& [kind, entity] : cases) {
        part.clearLoads();
        part.add(kind, {entity});
        ASSERT_TRUE(part.transfers());
        Directions wanted;
        // Three independent directions span all of space, so the global axes serve whatever frame
        // a node has.
        want(wanted, part, entity, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        expectHeld(part, wanted);
    }
}

TEST(Supports, FrictionlessFacesHoldExactlyTheirNormalsWhereverTheyMeet) {
    const NamedSolid cases[] = {{"coplanar faces", box(5, 7, 4).fused(box(5, 7, 4).moved({5, 0, 0}))},
                                {"sharp corners", prism({{0, 0}, {9, 1}, {2, 5}}, 4)},
                                {"tangent faces", box(10, 8, 6).filleted(2)},
                                {"tangent free-form faces", cylinder(4, 6).filleted(1.5).asNurbs()},
                                {"tangent along arcs", cylinder(4, 6).filleted(1.5)},
                                {"a free-form face", domedBlock(10, 8, 4, 1)}};
    for (const auto& [name, solid] : cases) {
        // The tilted solid has normals off the global axes, while the upright one has many along
        // them. The two also differ in mesh accuracy.
        for (const bool askew : {true, false}) {
            SCOPED_TRACE(name + (askew ? ", askew" : ""));
            LoadedPart part(solid.askew(askew), askew ? -0.3 : -1.0);
            part.add(ClassId::FrictionlessSupport, part.all(kFaceDimension));
            ASSERT_TRUE(part.transfers());
            Directions wanted;
            // With the support on all faces of a box, a node inside a face holds one direction,
            // one on an edge two and one at a corner three. Nodes inside the solid hold none.
            for (const Topoid face : part.all(kFaceDimension))
                wantNormals(wanted, part, face);
            expectHeld(part, wanted);
        }
    }
}

TEST(Supports, CylindricalOnesLeaveTheRotationFreeAlsoAcrossSeveralFaces) {
    // The box covers the half y > 0 above z = 2 and so splits the wall into several faces. Nodes
    // where these meet have one normal in common, and must not be held along a second direction.
    LoadedPart part(cylinder(3, 4).imprinted(box(10, 10, 3).moved({-5, 0, 2})).askew());
    LoadedPart::Topoids walls = part.all(kFaceDimension);
    // The flat ends go, since these supports accept cylindrical faces alone.
    std::erase_if(walls, [&](Topoid face) { return part.model->describe(face).kind != "cylinder"; });
    ASSERT_GT(walls.size(), 1u);
    for (const ClassId kind : {ClassId::RadialSupport, ClassId::RadialAxialSupport, ClassId::PinSupport}) {
        part.clearLoads();
        part.add(kind, walls);
        ASSERT_TRUE(part.transfers());
        Directions wanted;
        std::vector<std::set<std::int32_t>> wantedGroups;
        for (const Topoid wall : walls) {
            wantNormals(wanted, part, wall);
            // The axis is the tilted z direction. The other two kinds leave sliding along it free,
            // and all three leave the turn around it free.
            if (kind == ClassId::RadialAxialSupport)
                want(wanted, part, wall, {Vector3(askewVector({0, 0, 1}))});
            // A pin also asks for one group of nodes per wall, and nodes on a shared edge belong
            // to both groups. For the other kinds the wanted list stays empty, so no group may
            // appear.
            if (kind == ClassId::PinSupport)
                wantedGroups.push_back(part.nodesOn(wall));
        }
        expectHeld(part, wanted);

        std::vector<std::set<std::int32_t>> groups;
        for (const auto& group : part.table->getNodeGroups())
            groups.emplace_back(group.begin(), group.end());
        // The order of the groups is left open, so they are compared as a permutation.
        EXPECT_TRUE(std::ranges::is_permutation(groups, wantedGroups));
    }
}

/// What a node must hold: a direction of unit length and the motion along it.
using Holds = std::map<std::int32_t, std::vector<std::pair<Vector3, double>>>;

/// Every node holds exactly the span of its wanted directions, and its held motion gives each the wanted value: no
/// direction is held that was not asked for, and none at a share of its value.
void expectHeldAt(const LoadedPart& part, const Holds& wanted) {
    for (std::int32_t node = 0; node < part.mesh->getNodeCount(); ++node) {
        const std::vector<Vector3> held = part.heldAxes(node);
        Vector3 local;
        for (int k = 0; k < 3; ++k)
            local[k] = part.table->getConstraint(node, k).value_or(0.0);
        // Free components count as 0, so the motion lies within the held span and can be compared
        // in global axes.
        const Vector3 motion = LoadedPart::toGlobal(part.table->getNodeFrame(node), local);
        const auto found = wanted.find(node);
        std::vector<Vector3> basis;
        for (const auto& [direction, value] :
             found == wanted.end() ? std::vector<std::pair<Vector3, double>>{} : found->second) {
            Vector3 rest = direction;
            for (const Vector3& axis : held)
                rest -= axis * axis.dot(rest);
            ASSERT_LT(rest.length(), 1e-9) << "node " << node << " is free along a direction it must hold";
            // Directions need not be perpendicular. With (0.6, 0.8, 0) held at 0 and x at 0.1, the
            // motion must be (0.1, -0.075, 0): it gives 0.06 - 0.06 = 0 along the first and 0.1
            // along x.
            EXPECT_NEAR(motion.dot(direction), value, 1e-12) << "node " << node;
            Vector3 across = direction;
            for (const Vector3& axis : basis)
                across -= axis * axis.dot(across);
            // As in expectHeld, dependent directions count once, here with a finer gap.
            if (across.length() > 1e-6)
                basis.push_back(across.normalized());
        }
        ASSERT_EQ(held.size(), basis.size()) << "node " << node << " holds more than it must";
    }
}

TEST(Displacements, ReadBackAsGivenWithOrWithoutAFrame) {
    LoadedPart part(box(10, 7, 4).askew());
    const Topoid end = part.faceAt({0, 3, 2});
    // In centimetres: across the end's normal, and with a part along it.
    const Vector3 slide = Vector3(askewVector({0, -0.2, 0.3})), pushing(0.1, -0.2, 0.3);
    // The three entities all touch the end at x = 0, the face by an edge, the edge by a vertex and
    // the vertex by itself, so a support on the end meets the displacement at some of their nodes.
    const std::pair<ClassId, Topoid> cases[] = {
        {ClassId::FaceDisplacement, part.faceAt({5, 3, 4})},
        {ClassId::EdgeDisplacement, part.nearest(kEdgeDimension, {5, 0, 4})},
        {ClassId::VertexDisplacement, part.nearest(kVertexDimension, {0, 0, 4})}};
    for (const auto& [kind, entity] : cases) {
        // The old loads are cleared here, so a support that is to act together with the
        // displacement has to be added after this call.
        const auto addDisplacement = [&](const Vector3& value, std::uint8_t flags) {
            part.clearLoads();
            part.add<TSDisplacementLoad>(kind, {entity}, [&](auto& load) {
                load.setUnitSystem(unit_system::kCentimetre);
                load.setDisplacement({value.copyOut(), flags});
            });
        };
        // The flags leave out y, so the -0.2 must vanish and that axis stay free. The others
        // become 0.1 cm = 1 mm and 0.3 cm = 3 mm.
        addDisplacement(pushing, FlaggedVector::kX | FlaggedVector::kZ);
        ASSERT_TRUE(part.transfers());
        // The table lists held nodes here too, one entry for each, although no force acts.
        EXPECT_EQ(part.table->getNodalLoads().size(), part.nodesOn(entity).size());
        for (const std::int32_t node : part.nodesOn(entity)) {
            EXPECT_FALSE(part.table->getNodeFrame(node));
            EXPECT_NEAR(part.table->getConstraint(node, 0).value(), 1.0, 1e-12);
            EXPECT_FALSE(part.table->getConstraint(node, 1));
            EXPECT_NEAR(part.table->getConstraint(node, 2).value(), 3.0, 1e-12);
        }

        // Where the end slides, the nodes it shares take the whole motion only when it slides along the end.
        constexpr std::uint8_t kEvery = FlaggedVector::kX | FlaggedVector::kY | FlaggedVector::kZ;
        // The slide lies in the plane of the end, so its part along the normal is the 0 that the
        // support asks for, and both can hold together.
        addDisplacement(slide, kEvery);
        part.add(ClassId::FrictionlessSupport, {end});
        ASSERT_TRUE(part.transfers());
        for (const std::int32_t node : part.nodesOn(entity)) {
            const auto held = [&](int k) { return part.table->getConstraint(node, k).value(); };
            const Vector3 global = LoadedPart::toGlobal(part.table->getNodeFrame(node), {held(0), held(1), held(2)});
            EXPECT_LT((global - slide * 10).length(), 1e-12);
        }
        // This motion has a part along the normal, which the support holds at 0. No motion meets
        // both demands, so the transfer must fail instead of favouring one of them.
        addDisplacement(pushing, kEvery);
        part.add(ClassId::FrictionlessSupport, {end});
        EXPECT_FALSE(part.transfers());
    }
}

TEST(Displacements, BesideASlidingSupportHoldExactlyBothOnATurnedFrame) {
    // Each support's frame is turned against the global axes that a displacement gives.
    LoadedPart part(holedBlock(10, 8, 4, 2).askew());
    // The bore has radius 2 around (5, 4), which puts (5, 6, 2) on its wall and the vertex at (7,
    // 4, 0) on its lower rim.
    const Topoid end = part.faceAt({0, 4, 2}), bore = part.faceAt({5, 6, 2});
    const Topoid endEdge = part.nearest(kEdgeDimension, {0, 0, 2});
    const Topoid boreVertex = part.model->nearest(kVertexDimension, askewPoint({7, 4, 0}));
    struct Case {
        const char* name;
        ClassId support;
        Topoid face, entity;
        FlaggedVector displacement;
        bool holds;
    };
    constexpr std::uint8_t kX = FlaggedVector::kX, kY = FlaggedVector::kY, kZ = FlaggedVector::kZ;
    const Case cases[] = {
        {"an edge of a sliding end held along one axis",
         ClassId::FrictionlessSupport,
         end,
         endEdge,
         {{0, 0, 0}, kY},
         true},
        {"and moved along it", ClassId::FrictionlessSupport, end, endEdge, {{0, 0.1, 0}, kY}, true},
        {"the end itself moved along two axes", ClassId::FrictionlessSupport, end, end, {{0.1, 0, 0.2}, kX | kZ}, true},
        {"a bore's vertex held along one axis", ClassId::RadialSupport, bore, boreVertex, {{0, 0.1, 0}, kY}, true},
        {"a pin's vertex moved along two", ClassId::PinSupport, bore, boreVertex, {{0, 0.1, -0.1}, kY | kZ}, true},
        {"a radial and axial hold's vertex along one",
         ClassId::RadialAxialSupport,
         bore,
         boreVertex,
         {{0.1, 0, 0}, kX},
         true},
        {"an end moved along every axis",
         ClassId::FrictionlessSupport,
         end,
         end,
         {{0.1, 0.1, 0.1}, kX | kY | kZ},
         false},
    };
    for (const auto& [name, support, face, entity, displacement, holds] : cases) {
        SCOPED_TRACE(name);
        part.clearLoads();
        part.add(support, {face});
        // The kind of displacement follows from the dimension of the entity, so a case need not
        // name it.
        const ClassId kind = topoidDimension(entity) == kFaceDimension   ? ClassId::FaceDisplacement
                             : topoidDimension(entity) == kEdgeDimension ? ClassId::EdgeDisplacement
                                                                         : ClassId::VertexDisplacement;
        part.add<TSDisplacementLoad>(kind, {entity}, [&](auto& load) { load.setDisplacement(displacement); });
        if (!holds) {
            EXPECT_FALSE(part.transfers());
            continue;
        }
        ASSERT_TRUE(part.transfers());
        // The support's normals, its axis too where it holds that, at 0; the displacement's axes at their values.
        Directions normals;
        wantNormals(normals, part, face);
        Holds wanted;
        const Vector3 axis(askewVector({0, 0, 1}));
        // The support reaches all nodes of its face, the displacement just those of the entity.
        // Nodes in both must hold the two sets at once, the rest of the face its normals alone.
        for (const auto& [node, directions] : normals) {
            for (const Vector3& normal : directions)
                wanted[node].emplace_back(normal, 0.0);
            if (support == ClassId::RadialAxialSupport)
                wanted[node].emplace_back(axis, 0.0);
        }
        for (const std::int32_t node : part.nodesOn(entity))
            for (int k = 0; k < 3; ++k)
                if (displacement.has(k))
                    wanted[node].emplace_back(Vector3(k == 0, k == 1, k == 2), displacement.values[k]);
        expectHeldAt(part, wanted);
    }
}

TEST(Displacements, OneComponentLeavesASlidingFaceFreeAcrossIt) {
    LoadedPart part(box(10, 7, 4));
    // The solid is upright here, so the point goes to the model as it is, without the tilt that
    // faceAt applies.
    const Topoid side = part.model->nearest(kFaceDimension, {5, 0, 2});
    part.add(ClassId::FrictionlessSupport, {side});
    part.add<TSDisplacementLoad>(ClassId::FaceDisplacement, {side}, [](auto& load) {
        // Only x is flagged, so the two 9s must be ignored. Either one reaching the table would
        // break the check for 0.
        load.setDisplacement({{0, 9, 9}, FlaggedVector::kX});
    });
    ASSERT_TRUE(part.transfers());
    Directions wanted;
    // x comes from the displacement and y from the normal of the side. z has to stay free.
    want(wanted, part, side, {{1, 0, 0}, {0, 1, 0}});
    expectHeld(part, wanted);
}

} // namespace
} // namespace tessara::testing
