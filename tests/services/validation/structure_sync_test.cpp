/*
 * Removes objects from a live project and checks that what depended on them goes too, while
 * everything else stays. Each test hangs further objects on the fixture's project path, calls
 * remove, and then looks at both the database and the structure tree. The suite runs once without
 * and once with a transaction around the removals, and the outcome must be the same.
 */
#include "interfaces/structure.h"
#include "services/validation/mesh_links.h"
#include "tests/support/project/live_project.h"

#include <gtest/gtest.h>

namespace tessara::testing {
namespace {

ObjectId addNew(ClassId classId) {
    return addUnder(0, classId);
}

/// With true, the removals are made inside a transaction.
class StructureSync : public ::testing::TestWithParam<bool> {
protected:
    // The transaction ends when this returns, so the expectations after a call see the state once
    // it has closed.
    void remove(ObjectId id) {
        const Transaction transaction(GetParam() ? currentDatabase() : nullptr);
        EXPECT_NE(live_.database().remove(id), ClassId::None);
    }

    // The result set is linked through the results slot and the plot through ownership, so a
    // removal has to follow both kinds of link.
    static void giveValuesAndPlot(ObjectId result) {
        edit<TSResult>(result, [](auto& object) {
            object.setResultsObject(addNew(ClassId::ResultSet));
            object.addOwnedObject(addNew(ClassId::Plot));
        });
    }

    static void expectNone(std::initializer_list<ClassId> classes) {
        for (const ClassId classId : classes)
            EXPECT_TRUE(objectsOfClass(classId).empty()) << static_cast<int>(classId);
    }

    LiveProject live_;
    ProjectPath path_ = addProjectPath();
};

TEST_P(StructureSync, AnEnvironmentTakesAlongWhatWasComputedForItAndNothingElse) {
    const ObjectId load = addUnder(path_.environment, ClassId::Pressure);
    const ObjectId mesh = addObject(makeLooseTets(1));
    // The mesh belongs with the prototype and the environment only refers to it: it must outlive
    // the environment and go with the prototype at the end.
    validation::replacePrototypeMesh(path_.prototype, path_.environment, mesh);
    edit<TSEnvironment>(path_.environment, [](auto& environment) {
        environment.setSolution(addNew(ClassId::ResultSet));
        // Together with the solution set above, three result sets now depend on the environment,
        // one directly and two in the list of this entry.
        environment.setSolutionEntry(
            {addNew(ClassId::ModeFrequencies), {addNew(ClassId::ResultSet), addNew(ClassId::ResultSet)}});
        environment.setLoadTable(addNew(ClassId::NodalLoadTable));
    });

    remove(path_.environment);
    expectNone({ClassId::ResultSet, ClassId::ModeFrequencies, ClassId::StaticSolution, ClassId::ModalSolution,
                ClassId::NodalLoadTable, ClassId::MeshReference});
    EXPECT_TRUE(exists(load) && exists(path_.validation) && exists(mesh));
    // The list runs from the nearest ancestor up to the root and then through the descendants. The
    // environment must be gone from it, which shows that the tree was updated and not just the
    // database.
    EXPECT_EQ(StructureLock(Access::Read)->relativesOfClass(path_.project, kAnyClass),
              (TSIdList{path_.drawing, kStructureRoot, path_.model, path_.prototype, mesh}));

    remove(path_.prototype);
    EXPECT_FALSE(exists(mesh));
}

TEST_P(StructureSync, ResultsAndAnswersTakeAlongTheirValuesAndPlots) {
    const ObjectId result = addResult(path_.validation, ResultType::Deformation);
    const ObjectId answer = addUnder(path_.validation, ClassId::Answer);
    addUnder(answer, ClassId::SubAnswer2);
    giveValuesAndPlot(result);
    // This result sits under the answer, so removing the answer has to reach values two levels
    // down.
    giveValuesAndPlot(addUnder(answer, ClassId::Result));
    EXPECT_EQ(childrenOf(path_.validation, ClassId::Answer), TSIdList{answer});

    remove(result);
    remove(answer);
    expectNone({ClassId::Result, ClassId::ResultSet, ClassId::Plot, ClassId::SubAnswer2});
    EXPECT_TRUE(childrenOf(path_.validation, kAnyClass).empty());
}

TEST_P(StructureSync, ARemovedSupportLeavesEveryEnvironmentThatContainedIt) {
    const ObjectId load = addUnder(path_.environment, ClassId::Moment);
    const ObjectId support = addUnder(path_.environment, ClassId::FixedEdge);
    // The support was added under the first environment, and this one merely lists it. Following
    // the parent link alone would leave its id behind here.
    const ObjectId other = addUnder<TSEnvironment>(
        path_.model, ClassId::Environment, [=](auto& environment) { environment.setContainedObjects({support}); });
    remove(support);
    EXPECT_EQ(read<TSEnvironment>(path_.environment)->getContainedObjects(), TSIdList{load});
    EXPECT_TRUE(read<TSEnvironment>(other)->getContainedObjects().empty());
}

INSTANTIATE_TEST_SUITE_P(InsideATransaction, StructureSync, ::testing::Bool());

} // namespace
} // namespace tessara::testing
