/*
 * Checks that the list of analysis branches follows the structure tree: one branch for each path
 * from a drawing down to where the tree ends. The random test edits a live project and after each
 * round compares branches, members and stored states with what it reads from the tree itself. The
 * other tests each follow one rule: what a new branch takes over from its neighbour, what a
 * removal leaves of a branch, and which events make steps due. They mark steps done first, so that
 * a step found due later can be put down to the edit under test.
 */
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
    // The order is that of the five places in a path; the depth of the walk is used as index into
    // both.
    constexpr std::array kLevels{ClassId::Drawing, ClassId::Project, ClassId::Model, ClassId::Environment,
                                 ClassId::Validation};
    std::multiset<Path> paths;
    std::array<ObjectId, 5> path{};
    // The lambda gets itself as an argument, because it cannot name itself in its own body.
    const auto walk = [&](const auto& self, ObjectId parent, std::size_t level) -> void {
        // Below the validations there is no further level, so the list is empty and the path ends
        // there.
        const TSIdList children = level < kLevels.size() ? childrenOf(parent, kLevels[level]) : TSIdList();
        // At level 0 an empty list means that there is no drawing at all, which gives no path
        // instead of one made of zeros.
        if (children.empty() && level > 0) {
            paths.insert({path[0], path[1], path[2], path[3], path[4]});
            return;
        }
        for (const ObjectId child : children) {
            path[level] = child;
            self(self, child, level + 1);
            // Cleared so that a shorter neighbour does not inherit it. If one project has a model
            // and the next has none, the second path must read drawing, project, 0, 0, 0.
            path[level] = 0;
        }
    };
    walk(walk, kStructureRoot, 0);
    return paths;
}

// A branch has 0 where its path has ended, just as in the walk over the tree. The multiset ignores
// the order of the branches but still shows a path that occurs twice.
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

/// A branch holds its model's prototype, its environment's loads and supports, and its validation's requests.
void expectMembersMatchObjects(const AnalysisBranch& branch) {
    std::set<ObjectId> loads;
    std::set<ObjectId> requests;
    // Only loads, supports and results are collected; members of other classes are left out of
    // this comparison.
    for (const BranchMember& member : branch.state()->members()) {
        if (isLoadOrSupportClass(member.classId))
            loads.insert(member.id);
        else if (member.classId == ClassId::Result)
            requests.insert(member.id);
    }
    std::set<ObjectId> expectedLoads;
    // A branch may end above the environment. Its id is then 0, and the branch must hold no loads
    // or supports.
    if (branch.environment() != 0)
        for (const ObjectId id : read<TSEnvironment>(branch.environment())->getContainedObjects())
            expectedLoads.insert(id);
    std::set<ObjectId> expectedRequests;
    // Results of the type OldFirstMode lie in the tree but are not requests, so the branch must
    // not hold them.
    if (branch.validation() != 0)
        for (const ObjectId id : read<TSValidationItem>(branch.validation())->getChildren())
            if (read<TSResult>(id)->getResultType() != ResultType::OldFirstMode)
                expectedRequests.insert(id);
    EXPECT_EQ(loads, expectedLoads);
    EXPECT_EQ(requests, expectedRequests);
    EXPECT_EQ(branch.prototype(), branch.model() != 0 ? read<TSModel>(branch.model())->getPrototype() : 0);
}

// Besides the paths and members it compares the stored states: the states of the branches must be
// those in the group, and no further state object may exist, so a removed branch leaves none
// behind.
void expectBranchesMatchTree() {
    EXPECT_EQ(pathsOfBranches(), leafPathsOfTree());
    for (int index = 0; index < branchList().count(); ++index)
        expectMembersMatchObjects(branchList().at(index));
    TSIdList states;
    for (int index = 0; index < branchList().count(); ++index)
        states.add(branchList().at(index).stateId(), true);
    EXPECT_EQ(states, storedBranchStates());
    EXPECT_EQ(objectsOfClass(ClassId::BranchState).count(), states.count());
}

/// The objects of the tree by level, from the drawings down to the validations, and last the loads and supports.
std::array<TSIdList, 6> objectsByLevel() {
    constexpr std::array kLevels{ClassId::Project, ClassId::Model, ClassId::Environment, ClassId::Validation};
    std::array<TSIdList, 6> objects;
    objects[0] = childrenOf(kStructureRoot, ClassId::Drawing);
    // Index 0 holds the drawings, so level 0 of the array here fills index 1. The root can turn up
    // among the relatives and is skipped, and an object reached from two drawings is listed once.
    for (const ObjectId drawing : objects[0])
        for (std::size_t level = 0; level < kLevels.size(); ++level)
            for (const ObjectId id : StructureLock(Access::Read)->relativesOfClass(drawing, kLevels[level]))
                if (id != kStructureRoot)
                    objects[level + 1].addUnique(id);
    // Index 3 holds the environments and index 5 their loads and supports.
    for (const ObjectId environment : objects[3])
        for (const ObjectId load : read<TSEnvironment>(environment)->getContainedObjects())
            objects[5].addUnique(load);
    return objects;
}

TEST(BranchList, FollowsAdditionsRemovalsMovesAndReloads) {
    LiveProject live;
    // With a fixed seed, the round and choice named in a failure can be reached again.
    std::mt19937 random(11);
    const auto pick = [&](const TSIdList& ids) { return ids.at(static_cast<int>(random() % ids.count())); };
    /// A level that has objects, each level as likely as the others.
    const auto pickLevel = [&](const std::array<TSIdList, 6>& objects, std::size_t levels) {
        std::vector<std::size_t> filled;
        for (std::size_t level = 0; level < levels; ++level)
            if (!objects[level].empty())
                filled.push_back(level);
        // Without any object the number of levels is returned, which is no valid level. The
        // callers below do not meet this, because they run only when there is a drawing.
        return filled.empty() ? levels : filled[random() % filled.size()];
    };
    constexpr std::array kChildClass{ClassId::Project, ClassId::Model, ClassId::Environment, ClassId::Validation};
    constexpr std::array kResultTypes{ResultType::EquivalentStress, ResultType::FrequencyMode, ResultType::Topology,
                                      ResultType::OldFirstMode};

    int largest = 0;
    for (int round = 0; round < 2000; ++round) {
        // Of 40 choices, 2 add a drawing, 24 add something below an object, 8 remove, 4 move a
        // project, 1 reloads and 1 starts a new database.
        const unsigned choice = random() % 40;
        const std::array<TSIdList, 6> objects = objectsByLevel();
        // With no drawing left, one is added whatever the choice was, so the cases below have
        // something to pick from.
        if (choice < 2 || objects[0].empty()) {
            addUnder(0, ClassId::Drawing);
        } else if (choice < 26) {
            // Five levels only: loads and supports, the sixth, are not used as parents.
            const std::size_t level = pickLevel(objects, 5);
            const ObjectId parent = pick(objects[level]);
            // Level 2 is a model: one time in four it gets a prototype in place of an environment.
            // Level 3 is an environment, which gets a load or support half of the time and
            // otherwise a validation.
            if (level == 2 && random() % 4 == 0)
                addUnder<TSPrototype>(parent, ClassId::Prototype, [](auto& part) { part.setPartReference(kTestPart); });
            else if (level == 3 && random() % 2 == 0)
                addUnder(parent, random() % 2 ? ClassId::FixedFace : ClassId::Pressure);
            else if (level == 4)
                addResult(parent, kResultTypes[random() % kResultTypes.size()]);
            else
                addUnder(parent, kChildClass[level]);
        } else if (choice < 34) {
            const Transaction transaction;
            // All six levels can be hit, so a removal may take a single load or a whole drawing
            // with everything below it.
            currentDatabase()->remove(pick(objects[pickLevel(objects, 6)]));
        } else if (choice < 38 && objects[0].count() > 1 && !objects[1].empty()) {
            // A project moves to another drawing.
            const ObjectId project = pick(objects[1]);
            // The target may be the drawing that already has the project; its list then stays as
            // it is, and the branches must stay as well.
            const ObjectId target = pick(objects[0]);
            const Transaction transaction;
            edit<TSDrawing>(target, [&](TSDrawing& drawing) {
                TSIdList listed = drawing.getProjects();
                listed.addUnique(project);
                drawing.setProjects(listed);
            });
            edit<TSProject>(project, [](TSProject&) {});
        } else if (choice == 38) {
            ASSERT_TRUE(live.saveAndReload());
        } else if (choice == 39) {
            live.newDatabase();
        }
        expectBranchesMatchTree();
        largest = std::max(largest, branchList().count());
        // The expectations above do not stop the test, so the loop ends here at the first round
        // that went wrong instead of reporting errors that follow from it.
        if (::testing::Test::HasFailure())
            FAIL() << "after round " << round << ", choice " << choice;
    }
    // Guards the test itself: if the trees stayed small, the comparisons would prove little.
    EXPECT_GT(largest, 8);
}

TEST(BranchList, ASecondEnvironmentContinuesTheFirstBranchOfItsModel) {
    const LiveProject live;
    const ProjectPath path = addProjectPath();
    AnalysisBranch& first = branchOf(path.validation);
    // Marked before the second environment exists, to see whether the new branch takes the mark
    // over.
    first.markMesherDone();
    ASSERT_FALSE(first.mesherNeedsRun());

    const ObjectId environment = addUnder(path.model, ClassId::Environment);
    const ObjectId validation = addUnder(environment, ClassId::Validation);
    ASSERT_EQ(branchList().count(), 2);
    const AnalysisBranch& second = branchOf(validation);
    EXPECT_EQ(std::tuple(second.drawing(), second.project(), second.model(), second.prototype()),
              std::tuple(path.drawing, path.project, path.model, path.prototype));
    EXPECT_EQ(second.environment(), environment);
    // Both branches share the model and prototype, so the mesh serves both and need not be made
    // again.
    EXPECT_FALSE(second.mesherNeedsRun());
    EXPECT_EQ(branchList().countBranches(path.model, ClassId::Model), 2);
    // The search from the validation must give the second branch itself, and not the first one
    // under the same model.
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
    // The first branch is brought fully up to date, so each step that the second finds due is one
    // that was not taken over.
    first.markMesherDone();
    first.markLoadTransferDone();
    first.markLinearStaticSolverDone();
    first.markLinearStaticPostDone();
    ASSERT_EQ(first.branchStatus(), BranchStatus::UpToDate);

    const ObjectId validation = addUnder(path.environment, ClassId::Validation);
    AnalysisBranch& second = branchOf(validation);
    EXPECT_TRUE(second.holdsSupport(support) && second.holdsLoad(load));
    EXPECT_FALSE(second.loadTransferNeedsRun() || second.linearStaticSolverNeedsRun());
    // The posts belong to the requests of one validation, so the mark of the first branch does not
    // count for the second.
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
        // The mark stays while the records go, so the step counts as done but knows nothing of the
        // load. A change of the load must then make it due.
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
        // Two validations share the environment, so the removal of one takes its whole branch
        // away. The next removal hits the only one left, and the branch is just shortened.
        const Transaction transaction;
        currentDatabase()->remove(second);
    }
    ASSERT_EQ(branchList().count(), 1);
    // Marked so that the post being due further down can only come from the removal of the
    // validation.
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
    // Supports belong to the environment and stay with the shortened branch, while the requests
    // have gone with the validation.
    EXPECT_TRUE(branch.holdsSupport(support));
    // What it posted belonged to the validation.
    EXPECT_TRUE(branch.linearStaticPostNeedsRun());

    const ObjectId third = addUnder(path.environment, ClassId::Validation);
    // The new validation fills the empty end of the existing branch; the same branch object is
    // expected, not a second one.
    EXPECT_EQ(&branchOf(third), &branch);
    addResult(third, ResultType::EquivalentStress);
    // Marked again, so that the removal of the environment has to be what makes the transfer due.
    branch.markLoadTransferDone();

    {
        const Transaction transaction;
        currentDatabase()->remove(path.environment);
    }
    // With the environment go the validation, the support and the request, but the model stays in
    // the branch.
    EXPECT_EQ(std::tuple(branch.model(), branch.environment(), branch.validation(), branch.countSupports(),
                         branch.countRequests(AnalysisKind::LinearStatic)),
              std::tuple(path.model, ObjectId{0}, ObjectId{0}, 0, 0));
    EXPECT_TRUE(branch.loadTransferNeedsRun());

    {
        const Transaction transaction;
        currentDatabase()->remove(path.model);
    }
    // The prototype belongs to the model and leaves the branch with it. The mesher, still
    // unaffected by removals further down, is expected to be due now.
    EXPECT_EQ(std::tuple(branch.model(), branch.prototype(), branch.environment()),
              std::tuple(ObjectId{0}, ObjectId{0}, ObjectId{0}));
    EXPECT_TRUE(branch.mesherNeedsRun() && branch.loadTransferNeedsRun());
    expectBranchesMatchTree();
}

TEST(BranchList, APrototypeThatReplacesAnotherIsCheckedAgainstTheMesh) {
    const LiveProject live;
    const ProjectPath path = addProjectPath();
    AnalysisBranch& branch = branchOf(path.validation);
    branch.markMesherDone();
    branch.markLoadTransferDone();
    // The new prototype refers to another part but keeps the material, so the part is what differs
    // from the one that was meshed.
    const ObjectId prototype = addUnder<TSPrototype>(path.model, ClassId::Prototype, [&](TSPrototype& replacement) {
        replacement.setPartReference({kTestPart.value + 1, 0});
        replacement.setMaterial(path.material);
    });
    // A model has one prototype: adding another removes the old one from the database, and the
    // branch switches to the new id.
    EXPECT_FALSE(exists(path.prototype));
    EXPECT_EQ(branch.prototype(), prototype);
    EXPECT_TRUE(branch.mesherNeedsRun() && branch.loadTransferNeedsRun());
}

TEST(BranchList, AnErasedPartLeavesItsPrototypesWithoutOne) {
    const LiveProject live;
    const ProjectPath path = addProjectPath();
    // A second environment gives a second branch with the same prototype, so the part events have
    // to reach more than one branch.
    addUnder(path.model, ClassId::Environment);
    for (int index = 0; index < branchList().count(); ++index)
        branchList().at(index).markMesherDone();

    TSPartEvent modified(kTestPart);
    modified.setModified(true);
    // Delivered immediately, so the effect can be checked in the next line. A modified part stays
    // referenced, but its mesh is out of date.
    live.dispatcher().fire(EventKind::Part, modified, Delivery::Immediate);
    EXPECT_EQ(read<TSPrototype>(path.prototype)->getPartReference().value, kTestPart.value);
    EXPECT_TRUE(branchOf(path.validation).mesherNeedsRun());

    // The modification has just made the mesher due. It is marked done again, so that what follows
    // is the effect of the erasure.
    for (int index = 0; index < branchList().count(); ++index)
        branchList().at(index).markMesherDone();
    TSPartEvent erased(kTestPart);
    erased.setErased(true);
    live.dispatcher().fire(EventKind::Part, erased, Delivery::Immediate);
    EXPECT_EQ(read<TSPrototype>(path.prototype)->getPartReference().value, 0u);
    for (int index = 0; index < branchList().count(); ++index) {
        const AnalysisBranch& branch = branchList().at(index);
        EXPECT_TRUE(branch.mesherNeedsRun() && branch.loadTransferNeedsRun());
        // The mesher is due but cannot run, because the prototype no longer has a part to mesh.
        EXPECT_FALSE(branch.canRunMesher());
    }
}

TEST(BranchList, ObjectEventsOfBranchStatesChangeNothing) {
    const LiveProject live;
    const ProjectPath path = addProjectPath();
    const ObjectId state = branchOf(path.validation).stateId();
    // All three flags are set at once, so additions, removals and changes are covered by one
    // event. The branch and its stored state must both outlast it.
    TSObjectEvent event(state, ClassId::BranchState, {.added = true, .removed = true, .changed = true});
    live.dispatcher().fire(EventKind::Object, event, Delivery::Immediate);
    EXPECT_EQ(branchList().count(), 1);
    EXPECT_TRUE(exists(state));
}

} // namespace
} // namespace tessara::testing
