/*
 * Checks how the view base finds, holds and gives up the structure tree of the current database.
 * The database names its tree by id in a variable, so the tests point that variable elsewhere,
 * clear and reload the database, switch to another one and unload the service. After each change
 * they ask for relations again, which would expose a tree remembered from before.
 */
#include "framework/base/memory_archive.h"
#include "interfaces/app_object.h"
#include "interfaces/service.h"
#include "interfaces/service_manager.h"
#include "services/validation/view_base.h"
#include "tests/support/project/live_project.h"

#include <gtest/gtest.h>

namespace tessara::testing {
namespace {

using validation::kStructureVariable;

TEST(ViewBase, NestedLocksHoldTheTreeUntilTheLastEnds) {
    const LiveProject live;
    TSViewBase& view = *currentViewBase();
    const Transaction transaction;
    // An unlock with no lock held must not be counted, or the pairs below would no longer balance.
    view.unlockStructure();
    ASSERT_TRUE(view.lockStructure(Access::Read));
    EXPECT_EQ(readVariable(kStructureVariable), std::to_string(view.getStructureId()));
    EXPECT_TRUE(live.database().getVariable(kStructureVariable)->readOnly);

    ASSERT_TRUE(view.lockStructure(Access::Write));
    // Ends only the inner lock; the outer one must still keep the tree from being removed.
    view.unlockStructure();
    EXPECT_FALSE(live.database().canRemove(view.getStructureId()));
    view.unlockStructure();
    EXPECT_TRUE(live.database().canRemove(view.getStructureId()));
}

TEST(ViewBase, AVariableThatNamesNoTreeGivesNone) {
    const LiveProject live;
    const ObjectId material = addObject(createObject<MaterialObject>(ClassId::Material));
    // The id is that of an existing object of another class, so finding an object under it is not
    // enough to accept it as the tree.
    live.set(kStructureVariable, std::to_string(material));
    const Transaction transaction;
    EXPECT_FALSE(StructureLock(Access::Write));
    // The failed lock must not leave the material held.
    EXPECT_TRUE(live.database().canRemove(material));
    EXPECT_EQ(currentViewBase()->copyObject(material, 0), 0u);
}

TEST(ViewBase, FindsTheTreeOfWhateverTheDatabaseNowHolds) {
    const LiveProject live;
    const ProjectPath saved = addProjectPath();
    TSMemoryArchive archive;
    ASSERT_TRUE(live.database().save(archive));

    const auto expectWorkingTreeAt = [&](ObjectId firstId) {
        // Each new path takes its ids from a different range, so an id kept from an earlier tree
        // cannot fit by chance.
        live.database().setNextId(firstId);
        const ProjectPath path = addProjectPath();
        EXPECT_EQ(childrenOf(kStructureRoot, kAnyClass), TSIdList{path.drawing});
    };
    live.database().clear();
    expectWorkingTreeAt(100);
    TSMemoryArchive empty;
    // Loading from an empty archive fails, yet the database must be ready for a new tree
    // afterwards.
    ASSERT_FALSE(live.database().load(empty));
    expectWorkingTreeAt(200);
    ASSERT_TRUE(live.database().load(archive));
    EXPECT_EQ(read<TSModel>(saved.model)->getProject(), saved.project);
}

TEST(ViewBase, FollowsTheCurrentDatabaseAndEndsWithTheService) {
    const LiveProject live;
    const ProjectPath path = addProjectPath();
    TSAppObject& application = *live.qel().getAppObject();
    const TSDatabaseKey first = application.getCurrentKey();
    const TSDatabaseKey second = first + 1;
    TSDatabase* other = nullptr;
    application.addDatabase(second, other);

    // The arguments are the key being left and the key being entered, with 0 for none. The second
    // database has its own tree, which is still empty.
    application.setCurrentDatabase(first, second);
    EXPECT_TRUE(childrenOf(kStructureRoot, kAnyClass).empty());
    application.setCurrentDatabase(second, 0);
    EXPECT_EQ(currentViewBase(), nullptr);
    application.setCurrentDatabase(0, first);
    // The second database is removed only after the first is current again, and the first must
    // still have its tree.
    application.removeDatabase(second, true);
    EXPECT_EQ(childrenOf(kStructureRoot, kAnyClass), TSIdList{path.drawing});

    live.qel().getServiceManager()->unload(CLSID_TSValidationService);
    EXPECT_EQ(currentViewBase(), nullptr);
    // The model can still be read, but with the view base gone it names no project.
    EXPECT_EQ(read<TSModel>(path.model)->getProject(), 0u);
}

TEST(ViewBase, TheKeyOfAnObjectIsThePartOfItsModel) {
    const LiveProject live;
    const ProjectPath path = addProjectPath();
    const ObjectId support = addUnder(path.environment, ClassId::FixedFace);
    TSViewBase& view = *currentViewBase();
    for (const ObjectId id : {path.prototype, path.model, path.environment, support})
        EXPECT_EQ(view.keyOf(id), kTestPart);
    EXPECT_FALSE(view.sameKey(support, path.validation));
    EXPECT_TRUE(view.sameKey(path.project, path.validation));

    // The support becomes its own owner, so a search that simply went from owner to owner would
    // never end. The expected answer is an empty key.
    edit<TSBoundaryCondition>(support, [=](auto& condition) { condition.setOwner(support); });
    EXPECT_EQ(view.keyOf(support), ValueKey());
}

} // namespace
} // namespace tessara::testing
