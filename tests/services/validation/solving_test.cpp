#include "framework/base/memory_archive.h"
#include "interfaces/calculations.h"
#include "interfaces/service.h"
#include "interfaces/service_manager.h"
#include "tests/services/validation/solve_study.h"

#include <gmock/gmock.h>

namespace tessara::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Solving : public ::testing::Test {
protected:
    Solving() {
        reports.clear();
        stopAtReport = 0;
    }

    /// No step may leave a service loaded, the dispatcher suspended or a transaction open.
    void expectNothingLeftOpen(ObjectId anyObject) const {
        for (const CLSID& service : {CLSID_TSMesherService, CLSID_TSSolverService, CLSID_TSStrainStressService})
            EXPECT_EQ(live_.qel().getServiceManager()->get(service), nullptr) << guidText(service) << " stays loaded";
        TSEvent probe(EventKind::Host2);
        EXPECT_TRUE(live_.dispatcher().fire(EventKind::Host2, probe, Delivery::Immediate)) << "events stay suspended";
        // Outside a transaction a write lookup takes no lock and gives the object itself.
        TSPersistentObject* first = live_.database().lookup(anyObject, Access::Write);
        TSPersistentObject* second = live_.database().lookup(anyObject, Access::Write);
        EXPECT_TRUE(first && first == second) << "a transaction stays open";
        live_.database().release(anyObject);
        live_.database().release(anyObject);
    }

    /// A study that lost an input it cannot be solved without: the next update runs nothing, fails and takes back the
    /// solutions (the load table only when it is not `keptTable`); after that both validations are up to date.
    void expectOutputsWithdrawn(const Study& study, ObjectId keptTable = 0) {
        fakeScript.calls.clear();
        EXPECT_EQ(update(study.path.validation), StepResult::Failed);
        EXPECT_THAT(fakeScript.calls, IsEmpty());
        {
            const auto environment = read<TSEnvironment>(study.path.environment);
            EXPECT_EQ(environment->getLoadTable(), keptTable);
            EXPECT_EQ(environment->getSolution(), 0U);
            EXPECT_EQ(environment->getSolutionEntry(), SolutionEntry());
        }
        expectNothingLeftOpen(study.path.validation);
        EXPECT_EQ(update(study.path.validation), StepResult::Done);
        EXPECT_THAT(reports, ElementsAre("010 0", "190 100"));
        EXPECT_EQ(update(study.secondValidation), StepResult::Done);
        EXPECT_THAT(reports, ElementsAre("010 0", "190 100"));
    }

    /// Both validations of the two studies hold the same results.
    static void expectSameResults(const Study& study, const Study& other) {
        EXPECT_EQ(resultsOf(study.path.validation), resultsOf(other.path.validation));
        EXPECT_EQ(resultsOf(study.secondValidation), resultsOf(other.secondValidation));
    }

    FakeServices fakes_;
    LiveProject live_;
};

TEST_F(Solving, AStaticStudyRunsEachStepOnceAndThenNothing) {
    const Study study = buildStudy(live_, {});
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_THAT(fakeScript.calls, ElementsAre("mesh", "loads", "static"));
    EXPECT_THAT(reports, ::testing::IsSupersetOf({"010 0", "010 100", "100 0", "100 100", "180 0", "180 100"}));
    EXPECT_EQ(reports.front(), "010 0");
    for (const ResultView& result : resultsOf(study.path.validation)) {
        EXPECT_EQ(result.validity, 3) << static_cast<int>(result.type);
        EXPECT_GT(result.rows, 0);
    }
    expectNothingLeftOpen(study.path.validation);

    fakeScript.calls.clear();
    EXPECT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_THAT(fakeScript.calls, IsEmpty());
    EXPECT_THAT(reports, ElementsAre("010 0", "190 100"));
}

int otherProgress(int, int, int percent, const char* stage) {
    return hostProgress(0, 0, percent + 1000, stage);
}

TEST_F(Solving, EveryReportGoesToTheCallbackOfItsOwnRun) {
    const Study study = buildStudy(live_, {});
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    reports.clear();
    const auto updater = createObject<ITSHierarchyUpdate>(ClassId::HierarchyUpdate);
    EXPECT_EQ(updater->update(study.path.validation, otherProgress), StepResult::Done);
    EXPECT_THAT(reports, ElementsAre("010 1000", "190 1100"));
}

TEST_F(Solving, WithoutAControllerNothingIsTouched) {
    const Study study = buildStudy(live_, {});
    live_.registry().registerClass(
        ClassId::SolveController, [] { return static_cast<TSObjectBase*>(nullptr); }, 1);
    EXPECT_EQ(update(study.path.validation), StepResult::ServiceNotLoaded);
    EXPECT_THAT(fakeScript.calls, IsEmpty());
    expectNothingLeftOpen(study.path.validation);
}

TEST_F(Solving, AValidationWithoutABranchIsAFailure) {
    EXPECT_EQ(update(999), StepResult::Failed);
}

constexpr int kEditKinds = 11;

/// One edit of the kinds that the branches watch, made both to the live study and to its inputs.
void editOfKind(int kind, LiveProject& live, std::mt19937& random, Study& study, StudyInputs& inputs) {
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    const double value = static_cast<double>(pick(7)) - 3.0;
    const ProjectPath& path = study.path;
    switch (kind) {
    case 0:
        if (!study.forces.empty()) {
            const std::size_t i = pick(study.forces.size());
            inputs.forces[i][2] += value;
            edit<TSForceLoad>(study.forces[i], [&](TSForceLoad& load) { load.setForce(inputs.forces[i]); });
        }
        return;
    case 1:
        inputs.forces.push_back({value, 1.0, 0.0});
        study.forces.push_back(addForce(live, path.environment, inputs.forces.back()));
        return;
    case 2:
        if (!study.forces.empty()) {
            const std::size_t i = pick(study.forces.size());
            currentDatabase()->remove(study.forces[i]);
            study.forces.erase(study.forces.begin() + static_cast<std::ptrdiff_t>(i));
            inputs.forces.erase(inputs.forces.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    case 3:
        ++inputs.supports;
        study.supports.push_back(addSupport(live, path.environment));
        return;
    case 4:
        if (study.supports.size() > 1) {
            --inputs.supports;
            currentDatabase()->remove(study.supports.back());
            study.supports.pop_back();
        }
        return;
    case 5:
        inputs.modulus += 1000.0 * value;
        edit<MaterialObject>(path.material,
                             [&](MaterialObject& m) { m.setValue(MaterialProperty::ElasticModulus, inputs.modulus); });
        return;
    case 6:
        inputs.accuracy = value / 4.0;
        edit<TSModel>(path.model, [&](TSModel& model) { model.setAccuracy(inputs.accuracy); });
        return;
    case 7:
        inputs.gravity[1] += value;
        edit<TSEnvironment>(path.environment, [&](TSEnvironment& e) { e.setVectorA(inputs.gravity); });
        return;
    case 8: {
        // Results keep no values over a save and load; every post is due again.
        TSMemoryArchive archive;
        ASSERT_TRUE(live.database().save(archive));
        ASSERT_TRUE(live.database().load(archive));
        return;
    }
    case 9: {
        constexpr std::array kTypes{ResultType::StressXX, ResultType::MaxPrincipalStress, ResultType::DeformationZ};
        inputs.results.push_back(kTypes[pick(kTypes.size())]);
        study.results.push_back(addResult(path.validation, inputs.results.back()));
        return;
    }
    default:
        if (study.results.size() > 1) {
            const std::size_t i = pick(study.results.size());
            currentDatabase()->remove(study.results[i]);
            study.results.erase(study.results.begin() + static_cast<std::ptrdiff_t>(i));
            inputs.results.erase(inputs.results.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
}

std::vector<ResultView> sortedResultsOf(ObjectId validation) {
    std::vector<ResultView> views = resultsOf(validation);
    std::ranges::sort(views, {}, [](const ResultView& view) {
        return std::tuple(view.type, view.validity, view.min, view.max, view.rows, view.firstValue);
    });
    return views;
}

TEST_F(Solving, AfterAnyEditsAnUpdateGivesWhatAFreshStudyGives) {
    std::mt19937 random(20261228);
    StudyInputs inputs{.modes = {1, 2}, .secondValidation = true, .secondEnvironment = true};
    Study study = buildStudy(live_, inputs);
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    ASSERT_EQ(update(study.secondValidation), StepResult::Done);
    ASSERT_EQ(update(study.otherEnvironmentValidation), StepResult::Done);
    for (int round = 0; round < 30; ++round) {
        std::string edits = "round " + std::to_string(round) + ", edits";
        for (int edit = 0; edit < 1 + round % 3; ++edit) {
            const int kind = std::uniform_int_distribution(0, kEditKinds - 1)(random);
            edits += " " + std::to_string(kind);
            editOfKind(kind, live_, random, study, inputs);
        }
        fakeScript.calls.clear();
        ASSERT_EQ(update(study.path.validation), StepResult::Done);
        for (const std::string& call : fakeScript.calls)
            edits += " " + call;
        SCOPED_TRACE(edits);
        ASSERT_EQ(update(study.secondValidation), StepResult::Done);
        ASSERT_EQ(update(study.otherEnvironmentValidation), StepResult::Done);
        const Study fresh = buildStudy(live_, inputs);
        ASSERT_EQ(update(fresh.otherEnvironmentValidation), StepResult::Done);
        ASSERT_EQ(update(fresh.secondValidation), StepResult::Done);
        ASSERT_EQ(update(fresh.path.validation), StepResult::Done);
        // Results asked for later stand after the modes; the order is not what is compared.
        EXPECT_EQ(sortedResultsOf(study.path.validation), sortedResultsOf(fresh.path.validation));
        EXPECT_EQ(resultsOf(study.secondValidation), resultsOf(fresh.secondValidation));
        EXPECT_EQ(resultsOf(study.otherEnvironmentValidation), resultsOf(fresh.otherEnvironmentValidation));

        fakeScript.calls.clear();
        EXPECT_EQ(update(study.path.validation), StepResult::Done);
        EXPECT_EQ(update(study.secondValidation), StepResult::Done);
        EXPECT_EQ(update(study.otherEnvironmentValidation), StepResult::Done);
        EXPECT_THAT(fakeScript.calls, IsEmpty()) << "a second update runs nothing";
    }
    expectNothingLeftOpen(study.path.validation);
}

/// Without a support no load can be carried onto the mesh. The table, solutions and results made from the old loads are
/// taken back at the next update, which fails; from then on the study reads as one that never had a support.
TEST_F(Solving, AStudyThatLosesItsLastSupportKeepsNothingThatLooksCurrent) {
    StudyInputs inputs{.modes = {1}, .secondValidation = true};
    Study study = buildStudy(live_, inputs);
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    ASSERT_EQ(update(study.secondValidation), StepResult::Done);
    for (const ObjectId support : study.supports)
        currentDatabase()->remove(support);
    study.supports.clear();
    inputs.supports = 0;

    expectOutputsWithdrawn(study);

    const Study unsupported = buildStudy(live_, inputs);
    EXPECT_EQ(update(unsupported.path.validation), StepResult::Done);
    EXPECT_EQ(update(unsupported.secondValidation), StepResult::Done);
    expectSameResults(study, unsupported);
    for (const ResultView& result : resultsOf(study.path.validation))
        EXPECT_EQ(result.rows, 0) << static_cast<int>(result.type);

    // A support again: everything is made afresh.
    study.supports.push_back(addSupport(live_, study.path.environment));
    inputs.supports = 1;
    EXPECT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_EQ(update(study.secondValidation), StepResult::Done);
    const Study supported = buildStudy(live_, inputs);
    ASSERT_EQ(update(supported.path.validation), StepResult::Done);
    ASSERT_EQ(update(supported.secondValidation), StepResult::Done);
    expectSameResults(study, supported);
}

/// A prototype that lets go of its part leaves a mesh of a part that is no longer there: no load is carried onto it.
/// The table, solutions and results made on it are taken back at the next update, which fails; from then on the study
/// reads as one that never had a part, and the part again makes everything as in a fresh study.
TEST_F(Solving, AStudyThatLosesItsPartKeepsNothingThatLooksCurrent) {
    const auto setPart = [](const Study& study, const ValueKey& part) {
        const Transaction transaction;
        edit<TSPrototype>(study.path.prototype, [&](TSPrototype& prototype) { prototype.setPartReference(part); });
    };
    const StudyInputs inputs{.modes = {1}, .secondValidation = true};
    const Study study = buildStudy(live_, inputs);
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    ASSERT_EQ(update(study.secondValidation), StepResult::Done);
    setPart(study, {});

    expectOutputsWithdrawn(study);
    EXPECT_THAT(fakeScript.calls, IsEmpty());

    const Study withoutPart = buildStudy(live_, inputs);
    setPart(withoutPart, {});
    EXPECT_EQ(update(withoutPart.path.validation), StepResult::Done);
    EXPECT_EQ(update(withoutPart.secondValidation), StepResult::Done);
    expectSameResults(study, withoutPart);

    setPart(study, kTestPart);
    EXPECT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_EQ(update(study.secondValidation), StepResult::Done);
    const Study fresh = buildStudy(live_, inputs);
    ASSERT_EQ(update(fresh.path.validation), StepResult::Done);
    ASSERT_EQ(update(fresh.secondValidation), StepResult::Done);
    expectSameResults(study, fresh);
}

/// Without its prototype a model has neither part nor material: what was made for the old one is taken back at the next
/// update, which fails. A prototype that comes in for it, with the same part but no mesh yet, makes everything again.
TEST_F(Solving, AStudyThatLosesItsPrototypeKeepsNothingAndANewOneMakesEverything) {
    const StudyInputs inputs{.modes = {1}};
    Study study = buildStudy(live_, inputs);
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    currentDatabase()->remove(study.path.prototype);

    fakeScript.calls.clear();
    EXPECT_EQ(update(study.path.validation), StepResult::Failed);
    EXPECT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_THAT(reports, ElementsAre("010 0", "190 100"));
    EXPECT_THAT(fakeScript.calls, IsEmpty());
    for (const ResultView& result : resultsOf(study.path.validation))
        EXPECT_EQ(result, (ResultView{result.type, 0, 0.0, 0.0, 0, 0.0}));

    {
        const Transaction transaction;
        study.path.prototype = addUnder<TSPrototype>(study.path.model, ClassId::Prototype, [&](TSPrototype& prototype) {
            prototype.setPartReference(kTestPart);
            prototype.setMaterial(study.path.material);
        });
    }
    EXPECT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_THAT(fakeScript.calls, ElementsAre("mesh", "loads", "static", "modes"));
    const Study fresh = buildStudy(live_, inputs);
    ASSERT_EQ(update(fresh.path.validation), StepResult::Done);
    EXPECT_EQ(resultsOf(study.path.validation), resultsOf(fresh.path.validation));
}

/// Without a material nothing can be solved, whether the material leaves the database or the prototype lets go of it.
/// The solutions and results made with it are taken back at the next update, which fails; the load table, which does
/// not depend on it, stays. From then on the study reads as one that never had a material, and a material again makes
/// everything as in a fresh study.
TEST_F(Solving, AStudyThatLosesItsMaterialKeepsNothingThatLooksCurrent) {
    for (const MaterialLoss loss : {MaterialLoss::Removed, MaterialLoss::Unlinked}) {
        SCOPED_TRACE(loss == MaterialLoss::Removed ? "removed" : "unlinked");
        const StudyInputs inputs{.modes = {1}, .secondValidation = true};
        Study study = buildStudy(live_, inputs);
        ASSERT_EQ(update(study.path.validation), StepResult::Done);
        ASSERT_EQ(update(study.secondValidation), StepResult::Done);
        const ObjectId table = read<TSEnvironment>(study.path.environment)->getLoadTable();
        ASSERT_NE(table, 0U);
        loseMaterial(study, loss);

        expectOutputsWithdrawn(study, table);
        EXPECT_THAT(fakeScript.calls, IsEmpty());

        const Study withoutMaterial = buildStudy(live_, inputs);
        loseMaterial(withoutMaterial, loss);
        EXPECT_EQ(update(withoutMaterial.path.validation), StepResult::Done);
        EXPECT_EQ(update(withoutMaterial.secondValidation), StepResult::Done);
        expectSameResults(study, withoutMaterial);
        for (const ResultView& result : resultsOf(study.path.validation))
            EXPECT_EQ(result.rows, 0) << static_cast<int>(result.type);

        giveMaterial(study, inputs);
        EXPECT_EQ(update(study.path.validation), StepResult::Done);
        EXPECT_EQ(update(study.secondValidation), StepResult::Done);
        const Study fresh = buildStudy(live_, inputs);
        ASSERT_EQ(update(fresh.path.validation), StepResult::Done);
        ASSERT_EQ(update(fresh.secondValidation), StepResult::Done);
        expectSameResults(study, fresh);
        fakeScript.calls.clear();
        EXPECT_EQ(update(study.path.validation), StepResult::Done);
        EXPECT_THAT(fakeScript.calls, IsEmpty());
    }
}

/// Stops the run at each of its reports in turn, and makes each call of the fakes fail in turn. Every stop leaves
/// nothing open, and a later update gives what an undisturbed run gives.
TEST_F(Solving, AStopOrFailureAnywhereLeavesNothingOpenAndIsMadeGoodLater) {
    const StudyInputs inputs{.modes = {1, 2}};
    const Study clean = buildStudy(live_, inputs);
    ASSERT_EQ(update(clean.path.validation), StepResult::Done);
    const std::vector<ResultView> expected = resultsOf(clean.path.validation);
    const int reportCount = static_cast<int>(reports.size());
    const int callCount = static_cast<int>(fakeScript.calls.size());
    ASSERT_THAT(fakeScript.calls, ElementsAre("mesh", "loads", "static", "modes"));

    const auto disturbAndRepair = [&](const std::string& what) -> StepResult {
        SCOPED_TRACE(what);
        const Study study = buildStudy(live_, inputs);
        const StepResult disturbed = update(study.path.validation);
        EXPECT_NE(disturbed, StepResult::ServiceNotLoaded);
        expectNothingLeftOpen(study.path.validation);
        stopAtReport = 0;
        fakeScript.failingCalls = {};
        EXPECT_EQ(update(study.path.validation), StepResult::Done);
        EXPECT_EQ(resultsOf(study.path.validation), expected);
        return disturbed;
    };
    for (int report = 2; report <= reportCount; ++report) {
        stopAtReport = report;
        disturbAndRepair("stopped at report " + std::to_string(report));
    }
    for (int call = 1; call <= callCount; ++call) {
        fakeScript.calls.clear();
        fakeScript.failingCalls = {call};
        EXPECT_EQ(disturbAndRepair("call " + std::to_string(call) + " fails"), StepResult::Failed);
    }
}

/// An error estimate of a chosen size, in place of the strain/stress service's.
class FixedErrorCalcs final : public ITSComponentCalcs {
public:
    static inline double percent = 0.0;

    void setSolution(ObjectId) override {}
    void setMesh(ObjectId mesh) override { mesh_ = mesh; }
    void setMaterial(ObjectId) override {}
    void setTemperatures(ObjectId) override {}
    void setUnitSystem(std::int32_t) override {}
    void requestStrains() override {}
    void requestStresses() override {}
    void requestErrorEstimate() override {}
    void calculate() override {}
    std::unique_ptr<ResultSet> getStrainResult() override { return nullptr; }
    std::unique_ptr<ResultSet> getStressResult() override { return nullptr; }
    ErrorEstimate getErrorResult() override {
        const auto mesh = queryInterface<ITSMesh>(read(mesh_).get());
        auto errors = createObject<ElementValueSet>(ClassId::ElementValueSet);
        errors->setSize(mesh->getElementCount(), 1);
        for (std::int32_t element = 0; element < mesh->getElementCount(); ++element) {
            const double error = element % 3;
            errors->setRow(element, {&error, 1});
        }
        return {std::move(errors), percent};
    }

private:
    ObjectId mesh_ = 0;
};

class AdaptiveSolving : public Solving {
protected:
    AdaptiveSolving() {
        // Kept loaded, so that its classes are not registered again over the fake.
        live_.qel().getServiceManager()->load(CLSID_TSStrainStressService);
        live_.registry().registerClass(ClassId::ComponentStrainStressCalcs, creatorOf<FixedErrorCalcs>, 1);
    }
    ~AdaptiveSolving() override { live_.qel().getServiceManager()->unload(CLSID_TSStrainStressService); }

    static std::int32_t elementsOf(ObjectId mesh) {
        return queryInterface<ITSMesh>(read(mesh).get())->getElementCount();
    }
    static std::int32_t nodesOf(ObjectId mesh) { return queryInterface<ITSMesh>(read(mesh).get())->getNodeCount(); }

    const StudyInputs inputs_{.adaptive = true, .results = {ResultType::Deformation}, .modes = {1}};
};

TEST_F(AdaptiveSolving, ALargeErrorRefinesAsOftenAsAllowedAndEverythingEndsOnTheFinalMesh) {
    live_.set("ADAPTIVE_LOOPS", "3");
    FixedErrorCalcs::percent = 5.0;
    const Study study = buildStudy(live_, inputs_);
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_EQ(fakeScript.count("adapt"), 3);
    EXPECT_EQ(fakeScript.count("static"), 4);
    EXPECT_EQ(fakeScript.count("modes"), 4) << "the modes follow the refined mesh";

    const auto environment = read<TSEnvironment>(study.path.environment);
    const ObjectId mesh = environmentMesh(study.path.environment);
    EXPECT_EQ(elementsOf(mesh), elementsOf(read<TSPrototype>(study.path.prototype)->getMesh()) + 3);
    EXPECT_EQ(static_cast<std::int32_t>(read<NodalLoadTable>(environment->getLoadTable())->getNodalLoads().size()),
              nodesOf(mesh));
    EXPECT_EQ(queryInterface<ITSResultSet>(read(environment->getSolution()).get())->getRowCount(), nodesOf(mesh));
    for (const ObjectId mode : environment->getSolutionEntry().modes)
        EXPECT_EQ(queryInterface<ITSResultSet>(read(mode).get())->getRowCount(), nodesOf(mesh));
    for (const ResultView& result : resultsOf(study.path.validation))
        EXPECT_EQ(result.rows, nodesOf(mesh));
    EXPECT_EQ(read<TSValidationItem>(study.path.validation)->getParameters(), (ValidationParameters{5.0, true}));

    fakeScript.calls.clear();
    EXPECT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_THAT(fakeScript.calls, IsEmpty());
}

/// Without a material the refinement made for the old solution goes with it: the table that stays is one of the
/// prototype's mesh.
TEST_F(AdaptiveSolving, ARefinedStudyThatLosesItsMaterialGoesBackToThePrototypesMesh) {
    FixedErrorCalcs::percent = 5.0;
    Study study = buildStudy(live_, inputs_);
    ASSERT_EQ(update(study.path.validation), StepResult::Done);
    ASSERT_EQ(fakeScript.count("adapt"), 1);
    loseMaterial(study, MaterialLoss::Removed);

    EXPECT_EQ(update(study.path.validation), StepResult::Failed);
    {
        const auto environment = read<TSEnvironment>(study.path.environment);
        const ObjectId mesh = read<TSPrototype>(study.path.prototype)->getMesh();
        EXPECT_EQ(elementsOf(environmentMesh(study.path.environment)), elementsOf(mesh));
        EXPECT_EQ(static_cast<std::int32_t>(read<NodalLoadTable>(environment->getLoadTable())->getNodalLoads().size()),
                  nodesOf(mesh));
        EXPECT_EQ(environment->getSolution(), 0U);
        EXPECT_EQ(environment->getSolutionEntry(), SolutionEntry());
    }
    for (const ResultView& result : resultsOf(study.path.validation))
        EXPECT_EQ(result, (ResultView{result.type, 0, 0.0, 0.0, 0, 0.0}));
    EXPECT_EQ(read<TSValidationItem>(study.path.validation)->getParameters(), ValidationParameters{});
    fakeScript.calls.clear();
    EXPECT_EQ(update(study.path.validation), StepResult::Done);
    EXPECT_THAT(fakeScript.calls, IsEmpty());

    giveMaterial(study, inputs_);
    EXPECT_EQ(update(study.path.validation), StepResult::Done);
    const Study fresh = buildStudy(live_, inputs_);
    ASSERT_EQ(update(fresh.path.validation), StepResult::Done);
    EXPECT_EQ(resultsOf(study.path.validation), resultsOf(fresh.path.validation));
    EXPECT_EQ(read<TSValidationItem>(study.path.validation)->getParameters(),
              read<TSValidationItem>(fresh.path.validation)->getParameters());
}

TEST_F(AdaptiveSolving, AnErrorAtTheThresholdOrAFailedRefinementEndsTheLoop) {
    live_.set("ADAPTIVE_LOOPS", "3");
    FixedErrorCalcs::percent = 0.5;
    const Study small = buildStudy(live_, inputs_);
    ASSERT_EQ(update(small.path.validation), StepResult::Done);
    EXPECT_EQ(fakeScript.count("adapt"), 0);

    FixedErrorCalcs::percent = 5.0;
    const Study failing = buildStudy(live_, inputs_);
    fakeScript = {
        .failingCalls = {9}}; // the second refinement: mesh, loads, static, modes, adapt, loads, static, modes
    EXPECT_EQ(update(failing.path.validation), StepResult::Failed);
    ASSERT_EQ(fakeScript.calls.back(), "adapt");
    // The environment stays on the mesh that its solution belongs to.
    const ObjectId mesh = environmentMesh(failing.path.environment);
    EXPECT_EQ(queryInterface<ITSResultSet>(read(read<TSEnvironment>(failing.path.environment)->getSolution()).get())
                  ->getRowCount(),
              nodesOf(mesh));

    // So that solution's results can still be had, without a refinement, and without solving again.
    live_.set("ADAPTIVE_LOOPS", "0");
    fakeScript = {};
    EXPECT_EQ(update(failing.path.validation), StepResult::Done);
    EXPECT_EQ(fakeScript.count("static") + fakeScript.count("adapt") + fakeScript.count("mesh"), 0)
        << ::testing::PrintToString(fakeScript.calls);
    EXPECT_EQ(environmentMesh(failing.path.environment), mesh);
    ASSERT_FALSE(resultsOf(failing.path.validation).empty());
    for (const ResultView& result : resultsOf(failing.path.validation))
        EXPECT_EQ(result.rows, nodesOf(mesh));
}

} // namespace
} // namespace tessara::testing
