/*
 * Follows meshes through the links between a prototype and its two environments, and checks which
 * mesh each environment sees and when a mesh is deleted. Meshes are replaced through the first
 * environment, so the second can be left behind on an old one. The element count tells the meshes
 * apart. The parameterized tests run both as plain edits and as part of an update, and must give
 * the same results.
 */
#include "services/validation/mesh_links.h"

#include "host/objects/mesh_update.h"
#include "interfaces/temperature_record.h"
#include "services/validation/object_interface.h"
#include "services/validation/temperatures.h"
#include "tests/support/project/live_project.h"

#include <gtest/gtest.h>

namespace tessara::testing {
namespace {

using namespace validation;

/// With true, as inside an update: in a transaction and without events.
class MeshLinks : public ::testing::TestWithParam<bool> {
protected:
    template <class Change>
    void change(Change run) {
        // Lives until the function returns, so events are resumed before the transaction object is
        // destroyed.
        const Transaction transaction(GetParam() ? currentDatabase() : nullptr);
        if (GetParam())
            live_.dispatcher().suspend();
        run();
        live_.dispatcher().resume();
    }

    ObjectId remesh(int elements) {
        ObjectId mesh = 0;
        change([&] { replacePrototypeMesh(path_.prototype, first_, mesh = addObject(makeLooseTets(elements))); });
        return mesh;
    }

    ObjectId refine(ObjectId environment) {
        const ObjectId base = prototypeMeshOf(environment);
        auto refined = host::MeshUpdate(*read<TSmesh>(base)).finish();
        // The base must be set before addObject, which takes over the pointer.
        queryInterface<ITSMeshReference>(refined.get())->setBaseMesh(base);
        const ObjectId id = addObject(std::move(refined));
        change([&] { attachMeshReference(environment, id); });
        return id;
    }

    static int elementsSeenBy(ObjectId environment) {
        return queryObjectInterface<ITSMesh>(linkedMeshOf(environment))->getElementCount();
    }

    // The order of these members matters: the project must exist before the path is added, and
    // second_ is created under the model of that path.
    LiveProject live_;
    ProjectPath path_ = addProjectPath();
    ObjectId first_ = path_.environment;
    ObjectId second_ = addUnder(path_.model, ClassId::Environment);
};

TEST_P(MeshLinks, AnOldMeshGoesWithItsLastUser) {
    const ObjectId old = remesh(1);
    EXPECT_EQ(linkedMeshOf(second_), old);
    EXPECT_EQ(ownedObjectOf(second_, ClassId::Mesh), 0u);
    // Passing 0 links an environment to the current mesh of the prototype, or removes its
    // reference if the prototype has none.
    change([&] { attachMeshReference(second_, 0); });

    // Only the first environment moves to the new mesh. The reference of the second keeps the old
    // one alive, even through saving and reloading.
    const ObjectId current = remesh(2);
    ASSERT_TRUE(live_.saveAndReload());
    EXPECT_EQ(elementsSeenBy(first_), 2);
    EXPECT_EQ(elementsSeenBy(second_), 1);
    EXPECT_EQ(loadMeshOf(second_), current) << "so that its load table is seen to be out of date";

    change([&] { attachMeshReference(second_, 0); });
    EXPECT_EQ(objectsOfClass(ClassId::Mesh), TSIdList{current});
    EXPECT_EQ(objectsOfClass(ClassId::MeshReference).count(), 2);
    // The users are the prototype and the two references.
    EXPECT_EQ(read<TSmesh>(current)->getUserCount(), 3);

    change([&] {
        replacePrototypeMesh(path_.prototype, first_, 0);
        attachMeshReference(first_, 0);
        attachMeshReference(second_, 0);
    });
    EXPECT_TRUE(objectsOfClass(ClassId::Mesh).empty() && objectsOfClass(ClassId::MeshReference).empty());
    EXPECT_EQ(linkedMeshOf(first_), 0u);
}

TEST_P(MeshLinks, ARefinementBelongsToOneEnvironment) {
    const ObjectId base = remesh(1);
    refine(first_);
    // Starts again from the mesh of the prototype, not from the first refinement, which disappears
    // when it is replaced.
    const ObjectId refined = refine(first_);
    EXPECT_EQ(loadMeshOf(first_), refined);
    EXPECT_EQ(loadMeshOf(second_), base);
    EXPECT_EQ(objectsOfClass(ClassId::Mesh), (TSIdList{base, refined}));

    change([&] { attachMeshReference(first_, 0); });
    EXPECT_EQ(loadMeshOf(first_), base);
    refine(second_);
    // Removing the environment also removes its refinement and its reference to the base, which
    // leaves two users.
    live_.database().remove(second_);
    EXPECT_EQ(objectsOfClass(ClassId::Mesh), TSIdList{base});
    EXPECT_EQ(read<TSmesh>(base)->getUserCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(InsideAnUpdate, MeshLinks, ::testing::Bool());

TEST(Temperatures, CountOnlyWhileTheyAreSwitchedOn) {
    const LiveProject live;
    const ObjectId environment = addProjectPath().environment;
    for (const std::int32_t on : {0, 1}) {
        // The same temperatures are stored both times, so the switch alone decides whether the
        // record shows 0 or 20 and 120.
        edit<TSEnvironment>(environment, [=](auto& object) { object.setSettings({on, 20.0, 120.0}); });
        const auto record = read<TemperatureRecord>(makeTemperatureRecord(environment));
        EXPECT_EQ(record->getFirstTemperature(), on * 20.0);
        EXPECT_EQ(record->getSecondTemperature(), on * 120.0);
        EXPECT_EQ(record->getUnitSystem(), 2);
    }
    ASSERT_TRUE(live.saveAndReload());
    // Both records made in the loop are gone after saving and reloading.
    EXPECT_TRUE(objectsOfClass(ClassId::TemperatureRecord).empty());
}

} // namespace
} // namespace tessara::testing
