#include "interfaces/events.h"
#include "interfaces/structure.h"
#include "tests/services/validation/live_branches.h"
#include "tests/support/project/live_project.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

namespace tessara::testing {
namespace {

using namespace validation;

using Path = std::tuple<ObjectId, ObjectId, ObjectId, ObjectId, ObjectId>;

/// Every path from a drawing down that ends where the tree has no object of the next level.
std::multiset<Path> leafPathsOfTree() {
    constexpr std::array kLevels{ClassId::Drawing, ClassId::Project, ClassId::Model, ClassId::Environment,
                                 ClassId::Validation};
    std::multiset<Path> paths;
    std::array<ObjectId, 5> path{};
    const auto walk = [&](const auto& self, ObjectId parent, std::size_t level) -> void {
        const TSIdList children = level < kLevels.size() ? childrenOf(parent, kLevels[level]) : TSIdList();
        if (children.empty() && level > 0) {
            paths.insert({path[0], path[1], path[2], path[3], path[4]});
            return;
        }
        for (const ObjectId child : children) {
            path[level] = child;
            self(self, child, level + 1);
            path[level] = 0;
        }
    };
    walk(walk, kStructureRoot, 0);
    return paths;
}

std::multiset<Path> pathsOfBranches() {
    std::multiset<Path> paths;
    for (int index = 0; index < branchList().count(); ++index) {
        const AnalysisBranch& branch = branchList().at(index);
        paths.insert({branch.drawing(), branch.project(), branch.model(), branch.environment(), branch.validation()});
    }
    return paths;
}

TSIdList storedBranchStates() {
    TSIdList group;
    currentDatabase()->getGroup(kBranchStateGroup, group);
    return group;
}

void expectBranchesMatchTree() {
    EXPECT_EQ(pathsOfBranches(), leafPathsOfTree());
    TSIdList states;
    for (int index = 0; index < branchList().count(); ++index)
        states.add(branchList().at(index).stateId(), true);
    EXPECT_EQ(states, storedBranchStates());
    EXPECT_EQ(objectsOfClass(ClassId::BranchState).count(), states.count());
}

TEST(BranchList, FollowsAdditionsRemovalsMovesAndReloads) {
    LiveProject live;
    std::mt19937 random(11);
    const auto pick = [&](const TSIdList& ids) { return ids.at(static_cast<int>(random() % ids.count())); };
    constexpr std::array kChildClass{ClassId::Project, ClassId::Model, ClassId::Environment, ClassId::Validation};

    int largest = 0;
    for (int round = 0; round < 400; ++round) {
        const unsigned choice = random() % 20;
        const TSIdList drawings = childrenOf(kStructureRoot, ClassId::Drawing);
        std::vector<std::pair<ObjectId, int>> objects; // with their level, 0 for a drawing
        for (const ObjectId drawing : drawings) {
            objects.emplace_back(drawing, 0);
            for (int level = 0; level < 4; ++level)
                for (const ObjectId id : StructureLock(Access::Read)->relativesOfClass(drawing, kChildClass[level]))
                    if (id != kStructureRoot)
                        objects.emplace_back(id, level + 1);
        }
        if (choice < 2 || objects.empty()) {
            addUnder(0, ClassId::Drawing);
        } else if (choice < 12) {
            const auto [parent, level] = objects[random() % objects.size()];
            if (level < 4)
                addUnder(parent, kChildClass[level]);
        } else if (choice < 16) {
            const Transaction transaction;
            currentDatabase()->remove(objects[random() % objects.size()].first);
        } else if (choice < 18 && drawings.count() > 1) {
            // A project moves to another drawing.
            const TSIdList projects = StructureLock(Access::Read)->relativesOfClass(pick(drawings), ClassId::Project);
            if (projects.empty())
                continue;
            const ObjectId project = pick(projects);
            const ObjectId target = pick(drawings);
            const Transaction transaction;
            edit<TSDrawing>(target, [&](TSDrawing& drawing) {
                TSIdList listed = drawing.getProjects();
                listed.addUnique(project);
                drawing.setProjects(listed);
            });
            edit<TSProject>(project, [](TSProject&) {});
        } else if (choice == 18) {
            ASSERT_TRUE(live.saveAndReload());
        } else {
            live.newDatabase();
        }
        expectBranchesMatchTree();
        largest = std::max(largest, branchList().count());
        if (::testing::Test::HasFailure())
            FAIL() << "after round " << round << ", choice " << choice;
    }
    EXPECT_GT(largest, 8);
}

TEST(BranchList, ASecondEnvironmentContinuesTheFirstBranchOfItsModel) {
    const LiveProject live;
    const ProjectPath path = addProjectPath();
    AnalysisBranch& first = branchOf(path.validation);
    first.markMesherDone();
    ASSERT_FALSE(first.mesherNeedsRun());

    const ObjectId environment = addUnder(path.model, ClassId::Environment);
    const ObjectId validation = addUnder(environment, ClassId::Validation);
    ASSERT_EQ(branchList().count(), 2);
    const AnalysisBranch& second = branchOf(validation);
    EXPECT_EQ(std::tuple(second.drawing(), second.project(), second.model(), second.prototype()),
              std::tuple(path.drawing, path.project, path.model, path.prototype));
    EXPECT_EQ(second.environment(), environment);
    EXPECT_FALSE(second.mesherNeedsRun());
    EXPECT_EQ(branchList().countBranches(path.model, ClassId::Model), 2);
    EXPECT_EQ(branchList().findParentBranch(validation, ClassId::Validation), &second);
}

TEST(BranchList, ASecondValidationTakesOverTheSolveButNotThePosts) {
    const LiveProject live;
    const ProjectPath path = addProjectPath();
    const ObjectId support = addUnder(path.environment, ClassId::FixedFace);
    const ObjectId load = addUnder<TSPressureLoad>(path.environment, ClassId::Pressure,
                                                   [](auto& pressure) { pressure.setPressure(1.0); });
    addResult(path.validation, ResultType::EquivalentStress);
    AnalysisBranch& first = branchOf(path.validation);
    first.markMesherDone();
    first.markLoadTransferDone();
    first.markLinearStaticSolverDone();
    first.markLinearStaticPostDone();
    ASSERT_EQ(first.branchStatus(), BranchStatus::UpToDate);

    const ObjectId validation = addUnder(path.environment, ClassId::Validation);
    AnalysisBranch& second = branchOf(validation);
    EXPECT_TRUE(second.holdsSupport(support) && second.holdsLoad(load));
    EXPECT_FALSE(second.loadTransferNeedsRun() || second.linearStaticSolverNeedsRun());
    EXPECT_TRUE(second.linearStaticPostNeedsRun());

    // Its first request of a kind finds a count of 0, so the solver runs again.
    const ObjectId result = addResult(validation, ResultType::MaxPrincipalStress);
    EXPECT_TRUE(second.holdsResult(result));
    EXPECT_TRUE(second.linearStaticSolverNeedsRun());

    // It saw the load as the transfer did, and so notices when the load changes.
    ASSERT_NE(second.state()->loadTransfer().findRecord(load), nullptr);
    EXPECT_FALSE(second.loadTransferNeedsRun());
    edit<TSPressureLoad>(load, [](auto& pressure) { pressure.setPressure(2.0); });
    EXPECT_TRUE(first.loadTransferNeedsRun());
    EXPECT_TRUE(second.loadTransferNeedsRun());
}

TEST(BranchList, ALoadThatTheTransferDidNotSeeMarksItWhenChanged) {
    const LiveProject live;
    const ProjectPath path = addProjectPath();
    const ObjectId first = addUnder<TSPressureLoad>(path.environment, ClassId::Pressure);
    AnalysisBranch& branch = branchOf(path.validation);
    branch.markLoadTransferDone();
    // The load transfer forgets it, as an inherited state without records would.
    {
        const Transaction transaction;
        branch.stateForWrite()->loadTransfer().clearRecords();
    }
    edit<TSPressureLoad>(first, [](auto& pressure) { pressure.setPressure(3.0); });
    EXPECT_TRUE(branch.loadTransferNeedsRun());
}

TEST(BranchList, RemovalsShortenABranchOnlyWhileItIsTheLastOfItsParent) {
    const LiveProject live;
    const ProjectPath path = addProjectPath();
    const ObjectId support = addUnder(path.environment, ClassId::FixedFace);
    addResult(path.validation, ResultType::EquivalentStress);
    const ObjectId second = addUnder(path.environment, ClassId::Validation);
    ASSERT_EQ(branchList().count(), 2);

    {
        const Transaction transaction;
        currentDatabase()->remove(second);
    }
    ASSERT_EQ(branchList().count(), 1);
    branchOf(path.validation).markLinearStaticPostDone();
    {
        const Transaction transaction;
        currentDatabase()->remove(path.validation);
    }
    ASSERT_EQ(branchList().count(), 1);
    AnalysisBranch& branch = branchList().at(0);
    EXPECT_EQ(branch.validation(), 0u);
    EXPECT_EQ(branch.environment(), path.environment);
    EXPECT_EQ(branch.countRequests(AnalysisKind::LinearStatic), 0);
    EXPECT_TRUE(branch.holdsSupport(support));
    // What it posted belonged to the validation.
    EXPECT_TRUE(branch.linearStaticPostNeedsRun());

    const ObjectId third = addUnder(path.environment, ClassId::Validation);
    EXPECT_EQ(&branchOf(third), &branch);

    {
        const Transaction transaction;
        currentDatabase()->remove(path.model);
    }
    EXPECT_EQ(std::tuple(branch.model(), branch.prototype(), branch.environment(), branch.countSupports()),
              std::tuple(ObjectId{0}, ObjectId{0}, ObjectId{0}, 0));
    EXPECT_TRUE(branch.mesherNeedsRun() && branch.loadTransferNeedsRun());
    expectBranchesMatchTree();
}

TEST(BranchList, APrototypeThatReplacesAnotherIsCheckedAgainstTheMesh) {
    const LiveProject live;
    const ProjectPath path = addProjectPath();
    AnalysisBranch& branch = branchOf(path.validation);
    branch.markMesherDone();
    branch.markLoadTransferDone();
    const ObjectId prototype = addUnder<TSPrototype>(path.model, ClassId::Prototype, [&](TSPrototype& replacement) {
        replacement.setPartReference({kTestPart.value + 1, 0});
        replacement.setMaterial(path.material);
    });
    EXPECT_FALSE(exists(path.prototype));
    EXPECT_EQ(branch.prototype(), prototype);
    EXPECT_TRUE(branch.mesherNeedsRun() && branch.loadTransferNeedsRun());
}

TEST(BranchList, AnErasedPartLeavesItsPrototypesWithoutOne) {
    const LiveProject live;
    const ProjectPath path = addProjectPath();
    addUnder(path.model, ClassId::Environment);
    for (int index = 0; index < branchList().count(); ++index)
        branchList().at(index).markMesherDone();

    TSPartEvent modified(kTestPart);
    modified.setModified(true);
    live.dispatcher().fire(EventKind::Part, modified, Delivery::Immediate);
    EXPECT_EQ(read<TSPrototype>(path.prototype)->getPartReference().value, kTestPart.value);
    EXPECT_TRUE(branchOf(path.validation).mesherNeedsRun());

    for (int index = 0; index < branchList().count(); ++index)
        branchList().at(index).markMesherDone();
    TSPartEvent erased(kTestPart);
    erased.setErased(true);
    live.dispatcher().fire(EventKind::Part, erased, Delivery::Immediate);
    EXPECT_EQ(read<TSPrototype>(path.prototype)->getPartReference().value, 0u);
    for (int index = 0; index < branchList().count(); ++index) {
        const AnalysisBranch& branch = branchList().at(index);
        EXPECT_TRUE(branch.mesherNeedsRun() && branch.loadTransferNeedsRun());
        EXPECT_FALSE(branch.canRunMesher());
    }
}

TEST(BranchList, ObjectEventsOfBranchStatesChangeNothing) {
    const LiveProject live;
    const ProjectPath path = addProjectPath();
    const ObjectId state = branchOf(path.validation).stateId();
    TSObjectEvent event(state, ClassId::BranchState, {.added = true, .removed = true, .changed = true});
    live.dispatcher().fire(EventKind::Object, event, Delivery::Immediate);
    EXPECT_EQ(branchList().count(), 1);
    EXPECT_TRUE(exists(state));
}

} // namespace
} // namespace tessara::testing
