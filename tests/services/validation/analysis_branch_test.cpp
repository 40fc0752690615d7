/*
 * Checks when one analysis branch reports its steps as due, able to run or up to date. The fixture
 * builds a real project path; the tests edit its objects or mark steps done, then ask the branch
 * what must run. Marks have to be set before an edit, because a step becomes due by differing from
 * what it saw when it was marked. The last test repeats this with random edits and compares the
 * branch with a small independent model of each step's inputs.
 */
#include "services/validation/object_interface.h"
#include "tests/services/validation/live_branches.h"
#include "tests/support/project/live_project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace tessara::testing {
namespace {

using namespace validation;

// Makes the load tables and result sets that the tests hand to the environment by id, without
// running the step that would fill them.
ObjectId addNew(ClassId classId) {
    return addUnder(0, classId);
}

/// One path with a support, a pressure and a static and a modal result.
class Branch : public ::testing::Test {
protected:
    // Looks the branch up at each call instead of keeping a reference, so the tests can go on
    // using it after the project is saved and reloaded.
    AnalysisBranch& branch() const { return branchOf(path_.validation); }

    // Marks meshing, load transfer and both solvers, but not the topology solver, the refiner or
    // the posts. That is why TopologySolver and MeshRefiner appear in the expected lists after
    // this call.
    void markSolveDone() const {
        branch().markMesherDone();
        branch().markLoadTransferDone();
        branch().markLinearStaticSolverDone();
        branch().markModalSolverDone();
    }

    // Lists the steps in the fixed order of the array below, which the comparisons with vectors
    // rely on. Posts are not covered and are asked for separately.
    std::vector<StepType> stepsToRun() const {
        std::vector<StepType> steps;
        for (const StepType type : {StepType::Mesher, StepType::LoadTransfer, StepType::LinearStaticSolver,
                                    StepType::ModalSolver, StepType::TopologySolver, StepType::MeshRefiner})
            if (branch().state()->needsRun(type) == kMustRun)
                steps.push_back(type);
        return steps;
    }

    template <class Change>
    void editEnvironment(Change change) const {
        edit<TSEnvironment>(path_.environment, change);
    }

    // Members are built in the order of declaration: the project must be live before the path is
    // added, and the path must exist before anything is put under it.
    LiveProject live_;
    ProjectPath path_ = addProjectPath();
    ObjectId support_ = addUnder(path_.environment, ClassId::FixedFace);
    ObjectId pressure_ =
        addUnder<TSPressureLoad>(path_.environment, ClassId::Pressure, [](auto& load) { load.setPressure(1.0); });
    ObjectId staticResult_ = addResult(path_.validation, ResultType::EquivalentStress);
    // The control value of a frequency result is the number of its mode, here the first.
    ObjectId modalResult_ = addResult(path_.validation, ResultType::FrequencyMode, 1.0);
};

using enum StepType;

TEST_F(Branch, ANewBranchMustMeshFirstAndWaitsForWhatTheLaterStepsNeed) {
    EXPECT_EQ(branch().branchStatus(), BranchStatus::MesherDue);
    EXPECT_EQ(branch().countRequests(AnalysisKind::LinearStatic), 1);
    EXPECT_EQ(branch().countRequests(AnalysisKind::Modal), 1);
    EXPECT_EQ(branch().countSupports(), 1);
    EXPECT_EQ(branch().material(), path_.material);
    branch().markMesherDone();
    // No mesh for the loads, no load table for the solvers, no solution for the posts.
    EXPECT_FALSE(branch().canRunLoadTransfer() || branch().canRunLinearStaticSolver() ||
                 branch().canRunLinearStaticPost() || branch().canRunModalPost() || branch().canRunRefiner());
    // The status speaks of what can run now. The transfer and the solvers are still due, but
    // nothing they need is there, so the branch counts as up to date.
    EXPECT_EQ(branch().branchStatus(), BranchStatus::UpToDate);

    // A load table and a solution are put in by hand, to lift the conditions that blocked the
    // later steps.
    editEnvironment([](TSEnvironment& environment) {
        environment.setLoadTable(addNew(ClassId::NodalLoadTable));
        environment.setSolution(addNew(ClassId::ResultSet));
    });
    // A table while the transfer is still due would be one of other loads, due to be withdrawn.
    branch().markLoadTransferDone();
    EXPECT_TRUE(branch().canRunLinearStaticSolver() && branch().canRunLinearStaticPost());
    EXPECT_FALSE(branch().canRunThermalSolver());
    // With a table present and the transfer done, the solvers come next. They go before the posts
    // although a solution is already set.
    EXPECT_EQ(branch().branchStatus(), BranchStatus::SolveDue);
    branch().markLinearStaticSolverDone();
    branch().markModalSolverDone();
    EXPECT_EQ(branch().branchStatus(), BranchStatus::PostDue);
    // The modal post is not marked, and in this state it does not hold the status at PostDue.
    branch().markLinearStaticPostDone();
    EXPECT_EQ(branch().branchStatus(), BranchStatus::UpToDate);
}

TEST_F(Branch, LoadsWithoutASupportNeverLetTheTransferRun) {
    {
        // The block ends the transaction, so the removal is complete before the branch is asked.
        const Transaction transaction;
        currentDatabase()->remove(support_);
    }
    EXPECT_EQ(branch().countSupports(), 0);
    // The load itself is still held; the missing support alone keeps the transfer from running.
    EXPECT_TRUE(branch().holdsLoad(pressure_));
    EXPECT_FALSE(branch().canRunLoadTransfer());
}

TEST_F(Branch, TheModelMarksTheMesherOnlyForWhatMeshingReads) {
    markSolveDone();
    // A change of name alters the model object but nothing that a mesh depends on, so neither the
    // mesher nor the transfer becomes due.
    edit<TSModel>(path_.model, [](TSModel& model) { model.setName("renamed"); });
    EXPECT_TRUE(stepsToRun() == (std::vector{TopologySolver, MeshRefiner}));
    // nextafter gives the smallest possible change of a double, so the accuracy is compared
    // exactly and not within a tolerance. The transfer follows the mesher, while the solvers are
    // not marked themselves.
    edit<TSModel>(path_.model, [](TSModel& model) { model.setAccuracy(std::nextafter(model.getAccuracy(), 1.0)); });
    EXPECT_TRUE(stepsToRun() == (std::vector{Mesher, LoadTransfer, TopologySolver, MeshRefiner}));
}

TEST_F(Branch, AMaterialChangeCountsBeyondRounding) {
    // Each case changes the modulus from 200 to the given value and lists the steps then due. A
    // change of 1e-11 is 5e-14 of the modulus and passes as rounding; 1e-9 is 5e-12 of it and
    // counts. Only an adaptive model also repeats the load transfer.
    struct Case {
        double modulus;
        bool adaptive;
        std::vector<StepType> due;
    };
    const std::vector<Case> cases{
        {200.0 + 1e-11, true, {TopologySolver, MeshRefiner}},
        {200.0 + 1e-9, true, {LoadTransfer, LinearStaticSolver, ModalSolver, TopologySolver, MeshRefiner}},
        {200.0 + 1e-9, false, {LinearStaticSolver, ModalSolver, TopologySolver, MeshRefiner}},
    };
    for (const Case& each : cases) {
        // The flag and the starting modulus are set before the steps are marked, so only the later
        // change of the modulus can make them due.
        edit<TSModel>(path_.model, [&](TSModel& model) { model.setMeshFlag(each.adaptive); });
        edit<MaterialObject>(path_.material,
                             [](MaterialObject& steel) { steel.setValue(MaterialProperty::ElasticModulus, 200.0); });
        markSolveDone();
        edit<MaterialObject>(path_.material, [&](MaterialObject& steel) {
            steel.setValue(MaterialProperty::ElasticModulus, each.modulus);
        });
        // The steps are read straight from the state here, without an update, so the check of the
        // material has to be asked for.
        branch().checkMaterial();
        EXPECT_EQ(stepsToRun(), each.due) << each.modulus << (each.adaptive ? " adaptive" : "");
    }
}

TEST_F(Branch, ThePointOnTheAxisCountsOnlyWithARotation) {
    edit<TSModel>(path_.model, [](TSModel& model) { model.setMeshFlag(false); });
    markSolveDone();
    // The first vector is the rotation and the second the point on its axis. With a zero rotation
    // the new point has no effect and no further step becomes due.
    editEnvironment([](TSEnvironment& environment) { environment.setVectorsBC({{}, {1.0, 2.0, 3.0}}); });
    EXPECT_EQ(stepsToRun(), (std::vector{TopologySolver, MeshRefiner}));
    // The point stays the same, but now there is a rotation. In this model, which is not adaptive,
    // it marks the static solver; the adaptive model of the random test below marks the load
    // transfer instead.
    editEnvironment([](TSEnvironment& environment) { environment.setVectorsBC({{0.0, 0.0, 9.0}, {1.0, 2.0, 3.0}}); });
    EXPECT_EQ(stepsToRun(), (std::vector{LinearStaticSolver, TopologySolver, MeshRefiner}));
}

TEST_F(Branch, AFurtherRequestRunsThePostButNotTheSolverAgain) {
    // Solver and post are both marked while one modal request exists, so what is due after the
    // second request comes from that request alone.
    branch().markModalSolverDone();
    branch().markModalPostDone();
    addResult(path_.validation, ResultType::FrequencyMode, 2.0);
    EXPECT_FALSE(branch().modalSolverNeedsRun());
    EXPECT_TRUE(branch().modalPostNeedsRun());

    // Without a request counted, the first request of its kind runs the solver.
    {
        // Setting the count to 0 puts the solver step in the state of one that has never served a
        // modal request.
        const Transaction transaction;
        branch().stateForWrite()->modalSolver().requestCount = 0;
    }
    branch().markModalPostDone();
    addResult(path_.validation, ResultType::FrequencyMode, 3.0);
    EXPECT_TRUE(branch().modalSolverNeedsRun() && branch().modalPostNeedsRun());
}

TEST_F(Branch, AfterTheLastRefinementANewSolutionNoLongerMarksTheRefiner) {
    // After an ordinary pass a new solution makes the refiner due again, so refinement can go on.
    // After the last pass it must not, or the refinement would not come to an end.
    for (const bool lastPass : {false, true}) {
        branch().markRefinerDone(lastPass);
        editEnvironment([](TSEnvironment& environment) { environment.setSolution(addNew(ClassId::ResultSet)); });
        EXPECT_EQ(branch().refinerNeedsRun(), !lastPass);
    }
}

TEST_F(Branch, AnOptimizationBringsOnlyItsOwnValidationUpToDate) {
    const ObjectId topology = addResult(path_.validation, ResultType::Topology, 0.3);
    // The second validation lies under the same environment and has a topology request of its own.
    // It shows that the mark goes by validation and not by environment.
    const ObjectId other = addUnder(path_.environment, ClassId::Validation);
    addResult(other, ResultType::Topology, 0.5);
    branchList().markTopologySolverDoneForValidation(path_.validation);
    EXPECT_FALSE(branch().topologySolverNeedsRun());
    EXPECT_TRUE(branchOf(other).topologySolverNeedsRun());
    // The control value is kept with the mark. Later edits are compared with it: writing 0.3 again
    // marks nothing, writing 0.4 makes the optimization due.
    EXPECT_EQ(branch().state()->topologySolver().controlValue, 0.3);

    edit<TSResult>(topology, [](TSResult& result) { result.setScalarControlValue(0.3); });
    EXPECT_FALSE(branch().topologySolverNeedsRun());
    edit<TSResult>(topology, [](TSResult& result) { result.setScalarControlValue(0.4); });
    EXPECT_TRUE(branch().topologySolverNeedsRun());

    // A further optimization has results of its own to make.
    branchList().markTopologySolverDoneForValidation(path_.validation);
    addResult(path_.validation, ResultType::Topology, 0.6);
    EXPECT_TRUE(branch().topologySolverNeedsRun());
}

TEST_F(Branch, AStoredBranchPostsAgainAfterALoad) {
    markSolveDone();
    branch().markLinearStaticPostDone();
    branch().markModalPostDone();
    // Solve and post marks are all set before saving. The solve marks come back with the stored
    // branch, but both posts are due again.
    ASSERT_TRUE(live_.saveAndReload());
    EXPECT_EQ(stepsToRun(), (std::vector{TopologySolver, MeshRefiner}));
    EXPECT_TRUE(branch().linearStaticPostNeedsRun() && branch().modalPostNeedsRun());
    EXPECT_TRUE(branch().holdsResult(staticResult_) && branch().holdsSupport(support_));
}

/// Random edits of what the steps read, against a model that knows only which inputs each step depends on: a step
/// must run again once any of its inputs has differed from what it was when the step was marked done.
TEST_F(Branch, MarksAgreeWithTheInputsThatEachStepReads) {
    // Snapshot of the values that the modelled steps depend on, taken once when the steps are
    // marked and again after each edit.
    struct Inputs {
        double accuracy = 0.0;
        Defeature defeature{};
        std::int32_t unitSystem = 0;
        double pressure = 0.0;
        double modulus = 0.0;
        Xyz gravity{};
        VectorsBC rotation{};
        TemperatureSettings temperatures{};
    };
    // Reads from the project's objects and not from the branch state, so the expectation does not
    // lean on the code under test.
    const auto current = [&] {
        Inputs inputs;
        inputs.accuracy = read<TSModel>(path_.model)->getAccuracy();
        inputs.defeature = read<TSModel>(path_.model)->getDefeature();
        inputs.unitSystem = read<TSDrawing>(path_.drawing)->getUnitSystem();
        inputs.pressure = read<TSPressureLoad>(pressure_)->getPressure();
        inputs.modulus =
            queryObjectInterface<ITSMaterialValues>(path_.material)->getValue(MaterialProperty::ElasticModulus);
        const auto environment = read<TSEnvironment>(path_.environment);
        inputs.gravity = environment->getVectorA();
        inputs.rotation = environment->getVectorsBC();
        inputs.temperatures = environment->getSettings();
        return inputs;
    };
    // Returns the steps whose inputs differ between two snapshots. Accuracy and defeature count
    // for mesher and transfer; unit system, pressure, gravity, temperatures and rotation count for
    // the transfer.
    const auto dueSteps = [](const Inputs& now, const Inputs& then) {
        std::set<StepType> due;
        if (now.accuracy != then.accuracy || now.defeature != then.defeature)
            due.insert({Mesher, LoadTransfer});
        // The limit is relative: at 210000 it is 2.1e-7. The edit by a factor of 1 + 1e-13 changes
        // the value by about 2.1e-8 and must not count, while 210001 must.
        if (std::abs(now.modulus - then.modulus) > 1e-12 * std::abs(now.modulus))
            due.insert({LinearStaticSolver, ModalSolver, LoadTransfer}); // the model is adaptive
        // While the temperatures are not applied, changes of their values are ignored. A change of
        // the switch itself always counts.
        const bool temperaturesDiffer = now.temperatures.temperatureSwitch != then.temperatures.temperatureSwitch ||
                                        (now.temperatures.apply() && now.temperatures != then.temperatures);
        // The point on the axis matters only while there is a rotation now; a change of the
        // rotation counts in either direction.
        const bool rotationDiffers =
            now.rotation.b != then.rotation.b || (now.rotation.b != Xyz{} && now.rotation.c != then.rotation.c);
        if (now.unitSystem != then.unitSystem || now.pressure != then.pressure || now.gravity != then.gravity ||
            temperaturesDiffer || rotationDiffers)
            due.insert(LoadTransfer);
        return due;
    };

    // The fixed seed gives the same edits at each run, so a round named in a failure can be
    // reached again.
    std::mt19937 random(5);
    // Each input has only a few values, so edits often bring back the value that was marked. This
    // tests that a due step stays due even then.
    const auto either = [&](auto first, auto second) { return random() % 2 ? first : second; };
    markSolveDone();
    Inputs marked = current();
    std::set<StepType> expected;
    for (int round = 0; round < 300; ++round) {
        switch (random() % 10) {
        case 0:
            edit<TSModel>(path_.model, [&](TSModel& model) {
                model.setAccuracy(either(0.2, 0.5));
                model.setDefeature({either(Defeature::kOff, Defeature::kOn), either(0.0, 0.1)});
            });
            break;
        case 1:
            edit<TSDrawing>(path_.drawing, [&](TSDrawing& drawing) { drawing.setUnitSystem(either(2, 3)); });
            break;
        case 2:
            edit<TSPressureLoad>(pressure_, [&](TSPressureLoad& load) { load.setPressure(either(1.0, 2.0)); });
            break;
        case 3:
            edit<MaterialObject>(path_.material, [&](MaterialObject& steel) {
                const double modulus = random() % 3 == 0 ? 210000.0 : either(210000.0 * (1 + 1e-13), 210001.0);
                steel.setValue(MaterialProperty::ElasticModulus, modulus);
            });
            break;
        case 4:
            editEnvironment([&](TSEnvironment& environment) {
                environment.setVectorA(either(Xyz{}, Xyz{0, 0, -9.8}));
            });
            break;
        case 5:
            editEnvironment([&](TSEnvironment& environment) {
                environment.setVectorsBC({either(Xyz{}, Xyz{0, 0, 10}), either(Xyz{}, Xyz{1, 0, 0})});
            });
            break;
        case 6:
            editEnvironment([&](TSEnvironment& environment) {
                environment.setSettings({either(0, 1), either(20.0, 30.0), either(20.0, 25.0)});
            });
            break;
        case 7:
            // A reload changes no input, so the steps due before it must be the same after it.
            ASSERT_TRUE(live_.saveAndReload());
            break;
        // Two of ten rounds mark everything done and start again from the present inputs with
        // nothing expected.
        default:
            markSolveDone();
            marked = current();
            expected.clear();
            break;
        }
        // As an update does before it decides.
        branch().checkMaterial();
        const std::set<StepType> due = dueSteps(current(), marked);
        // Due steps are added up and not replaced. When the pressure goes from 1 to 2 and back to
        // 1, the transfer stays due until the next marking.
        expected.insert(due.begin(), due.end());
        std::vector<StepType> steps = stepsToRun();
        // These two are not marked done in this test and are not modelled, so they are taken out
        // before the comparison.
        std::erase_if(steps, [](StepType type) { return type == TopologySolver || type == MeshRefiner; });
        ASSERT_EQ(std::set<StepType>(steps.begin(), steps.end()), expected) << "round " << round;
    }
}

} // namespace
} // namespace tessara::testing
