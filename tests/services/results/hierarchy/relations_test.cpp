/*
 * Checks the links between the objects of a project: parents and children, single children that
 * replace each other, shared meshes and the groups by class. Each test starts from a stored path
 * that runs from a drawing down to a validation. Changes to stored objects go through edit(), and
 * the outcome is read back by id, so the checks see what the database holds and not a local copy.
 * Several tests repeat a setter with the same value, because replacing a child by itself must not
 * delete it.
 */
#include "interfaces/load_table.h"
#include "interfaces/result_set.h"
#include "interfaces/structure.h"
#include "tests/support/project/live_project.h"

#include <gtest/gtest.h>

namespace tessara::testing {
namespace {

class HierarchyRelations : public ::testing::Test {
protected:
    TSIdList group(ClassId classId) const {
        TSIdList ids;
        live_.database().getGroup(groupOfClass(classId), ids);
        return ids;
    }

    LiveProject live_;
    // Must be declared after live_, because its objects are added to the project that live_
    // provides.
    ProjectPath path_ = addProjectPath();
};

TEST_F(HierarchyRelations, BothDirectionsAgreeAfterALoad) {
    const ObjectId result = addResult(path_.validation, ResultType::Deformation);
    ASSERT_TRUE(live_.saveAndReload());
    EXPECT_EQ(read<TSProject>(path_.project)->getDrawing(), path_.drawing);
    EXPECT_EQ(read<TSModel>(path_.model)->getProject(), path_.project);
    EXPECT_EQ(read<TSModel>(path_.model)->getEnvironments(), TSIdList{path_.environment});
    EXPECT_EQ(read<TSModel>(path_.model)->getDrawingUnitSystem(), 2);
    EXPECT_EQ(read<TSPrototype>(path_.prototype)->getModel(), path_.model);
    EXPECT_EQ(read<TSEnvironment>(path_.environment)->getModel(), path_.model);
    EXPECT_EQ(read<TSValidationItem>(path_.validation)->getEnvironment(), path_.environment);
    EXPECT_EQ(read<TSResult>(result)->getParent(), path_.validation);
}

TEST_F(HierarchyRelations, AChildDroppedFromAListStaysInTheDatabase) {
    const ObjectId kept = addResult(path_.validation, ResultType::StressXX);
    const ObjectId answer = addUnder(path_.validation, ClassId::Answer);
    EXPECT_EQ(read<TSAnswer>(answer)->getOwner(), path_.validation);
    // The 0 is skipped and the answer is left out. The answer loses its owner but can still be
    // read, as the checks below show.
    edit<TSValidationItem>(path_.validation, [&](auto& validation) { validation.setChildren({0, kept}); });
    EXPECT_EQ(read<TSValidationItem>(path_.validation)->getChildren(), TSIdList{kept});
    EXPECT_EQ(read<TSAnswer>(answer)->getOwner(), 0u);
}

TEST_F(HierarchyRelations, AnObjectThatWasNotAddedNeitherSeesNorChangesTheRoot) {
    // Comparing the next id at the end shows that none of the setters added a helper object to the
    // database on behalf of an object that is not in it.
    const ObjectId next = live_.database().nextId();
    const auto validation = createObject<TSValidationItem>(ClassId::Validation);
    EXPECT_TRUE(validation->getChildren().empty());
    validation->setChildren({path_.model});
    createObject<TSEnvironment>(ClassId::Environment)->setSolution(1);
    createObject<TSPrototype>(ClassId::Prototype)->setMesh(1);
    EXPECT_EQ(childrenOf(kStructureRoot, kAnyClass), TSIdList{path_.drawing});
    EXPECT_EQ(live_.database().nextId(), next);
}

TEST_F(HierarchyRelations, ASingleChildIsRemovedOnlyWhenAnotherTakesItsPlace) {
    const auto setTable = [&](ObjectId table) {
        edit<TSEnvironment>(path_.environment, [=](auto& environment) { environment.setLoadTable(table); });
        return read<TSEnvironment>(path_.environment)->getLoadTable();
    };
    const ObjectId first = addObject(createObject<NodalLoadTable>(ClassId::NodalLoadTable));
    const ObjectId second = addObject(createObject<NodalLoadTable>(ClassId::NodalLoadTable));
    setTable(first);
    // Setting the same table again must not count as a replacement, which would delete the table
    // just set.
    EXPECT_EQ(setTable(first), first);
    EXPECT_TRUE(exists(first));
    // Replacing and clearing must remove the old table even while the dispatcher is suspended.
    live_.dispatcher().suspend();
    EXPECT_EQ(setTable(second), second);
    EXPECT_EQ(setTable(0), 0u);
    // Both are gone: the first when the second took its place, the second when the link was set to
    // 0.
    EXPECT_TRUE(objectsOfClass(ClassId::NodalLoadTable).empty());

    edit<TSModel>(path_.model, [](auto& model) { model.setPrototype(0); });
    EXPECT_FALSE(exists(path_.prototype));
    EXPECT_EQ(read<TSModel>(path_.model)->getPrototype(), 0u);
}

TEST_F(HierarchyRelations, SolutionsLiveInOneHolderOfEachKind) {
    EXPECT_EQ(read<TSEnvironment>(path_.environment)->getSolutionUnitSystem(), kNoUnitSystem);
    // The second round must reuse the holders of the first: afterwards there is one modal and one
    // static solution, and the values are those of 80, such as the entry 81 with 82.
    for (const ObjectId solution : {70u, 80u}) {
        edit<TSEnvironment>(path_.environment, [&](auto& environment) {
            environment.setSolution(solution);
            environment.setSolutionUnitSystem(3);
            environment.setSolutionEntry({solution + 1, {solution + 2}});
            environment.addSolutionObject(solution, ClassId::Mesh);
        });
    }
    const auto environment = read<TSEnvironment>(path_.environment);
    EXPECT_EQ(environment->getSolution(), 80u);
    EXPECT_EQ(environment->getSolutionUnitSystem(), 3);
    EXPECT_EQ(environment->getSolutionEntry(), (SolutionEntry{81, {82}}));
    EXPECT_EQ(environment->getSolutionObjects(),
              (TSIdList{objectsOfClass(ClassId::ModalSolution).at(0), objectsOfClass(ClassId::StaticSolution).at(0)}));
    // Adding solution objects of the mesh class does not give the environment a mesh.
    EXPECT_EQ(environment->getMesh(), 0u);
}

TEST_F(HierarchyRelations, APrototypesOldMeshStaysWhileItHasOtherUsers) {
    const auto setMesh = [&](ObjectId mesh) {
        edit<TSPrototype>(path_.prototype, [=](auto& prototype) { prototype.setMesh(mesh); });
        EXPECT_EQ(read<TSEnvironment>(path_.environment)->getMesh(), mesh);
    };
    const ObjectId shared = addObject(makeLooseTets(1));
    const ObjectId alone = addObject(makeLooseTets(1));
    // Gives the shared mesh a user besides the prototype, so that it outlives its replacement.
    edit<TSmesh>(shared, [](auto& mesh) { mesh.attachUser(999); });
    setMesh(shared);
    // The prototype lets go of the shared mesh, which stays for user 999 with a count of 1. The
    // other mesh has no further user, so it is removed when the link is set to 0.
    setMesh(alone);
    setMesh(alone);
    setMesh(0);
    EXPECT_EQ(objectsOfClass(ClassId::Mesh), TSIdList{shared});
    EXPECT_EQ(read<TSmesh>(shared)->getUserCount(), 1);
}

TEST_F(HierarchyRelations, AResultOwnsItsValuesAndAModeTakesItsRangeFromThem) {
    auto values = createObject<ResultSet>(ClassId::ResultSet);
    values->setSize(2, 1);
    values->setRow(1, std::array{4.0});
    const ObjectId set = addObject(std::move(values));
    const auto result = createObject<TSResult>(ClassId::Result);
    result->setMax(440.0);
    result->setResultsObject(set);
    // The repeated call must keep the set, although replacing a set by another or by 0 removes the
    // old one.
    result->setResultsObject(set);
    EXPECT_EQ(result->getRangeMax(), 440.0);
    result->setResultType(ResultType::FrequencyMode);
    // For this type the maximum comes from the values, here the 4.0 in row 1, and the 440 set by
    // hand no longer counts. Without a set it is 0.
    EXPECT_EQ(result->getRangeMax(), 4.0);
    result->setResultsObject(0);
    EXPECT_FALSE(exists(set));
    EXPECT_EQ(result->getRangeMax(), 0.0);

    EXPECT_EQ(result->addOwnedObject(5), 1);
    // A duplicate is not added again, and the result is 0 instead of 1.
    EXPECT_EQ(result->addOwnedObject(5), 0);
}

TEST_F(HierarchyRelations, GroupsFollowAdditionsAndRemovals) {
    // The second path keeps an object of each class in the project, so no group is empty after the
    // removals and the comparison below has something to compare.
    const ProjectPath second = addProjectPath();
    addResult(second.validation, ResultType::Deformation);
    live_.database().remove(path_.validation);
    live_.database().remove(path_.environment);
    for (const ClassId classId : {ClassId::Drawing, ClassId::Project, ClassId::Model, ClassId::Prototype,
                                  ClassId::Environment, ClassId::Validation, ClassId::Result}) {
        EXPECT_FALSE(group(classId).empty());
        // The lists must agree in order as well as in content.
        EXPECT_EQ(group(classId), objectsOfClass(classId)) << groupOfClass(classId);
    }
}

} // namespace
} // namespace tessara::testing
