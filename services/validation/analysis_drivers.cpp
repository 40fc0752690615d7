#include "services/validation/analysis_drivers.h"

#include "interfaces/object_links.h"
#include "services/validation/adaptive_settings.h"
#include "services/validation/mesh_links.h"
#include "services/validation/mesh_requests.h"
#include "services/validation/object_interface.h"
#include "services/validation/result_posts.h"
#include "services/validation/solver_calls.h"
#include "services/validation/withdrawn_analysis.h"

namespace tessara::validation {
namespace {

/// An accuracy outside [-1, 1], which stands for the model's own.
constexpr double kModelAccuracy = 999.0;
/// The error, in percent, above which an adaptive model's mesh is refined.
constexpr double kErrorThreshold = 0.5;

bool isAdaptiveModel(ObjectId model) {
    const auto settings = queryObjectInterface<ITSModelSettings>(model);
    return settings && settings->meshesAdaptively();
}

/// Coarse to fine: a mesher that fails on one target may succeed on a finer one. Only Retry climbs. A slider setting
/// stands for every target, so that each rung would make again the mesh that failed, in as much time: it has one.
StepResult meshOnLadder(const BranchObjects& branch, double first) {
    if (sliderOverridesAccuracy())
        return meshWithAccuracy(branch, first, true);
    StepResult result = meshWithAccuracy(branch, first, false);
    if (result == StepResult::Retry)
        result = meshWithAccuracy(branch, (first + 1.0) * 0.5, false);
    if (result == StepResult::Retry)
        result = meshWithAccuracy(branch, 1.0, true);
    return result;
}

/// How one kind of analysis solves and posts: for each step, the branch's tests, the operation and the mark.
struct KindSteps {
    bool (AnalysisBranch::*solverNeedsRun)() const;
    bool (AnalysisBranch::*canRunSolver)() const;
    void (AnalysisBranch::*updateRequestCount)();
    StepResult (*solve)(const BranchObjects&);
    void (BranchList::*markSolverDone)(ObjectId);
    /// Whether a solve brought up to date the branches of the validation only, not all those of the environment.
    bool solvesForValidation;
    bool (AnalysisBranch::*postNeedsRun)() const;
    bool (AnalysisBranch::*canRunPost)() const;
    StepResult (*post)(BranchList&, AnalysisBranch&);
    void (BranchList::*markPostDone)(ObjectId);
};

/// Each static solve makes a new estimate, so that each refinement follows the latest solution.
StepResult solveLinearStaticAfresh(const BranchObjects& branch) {
    ErrorEstimate& estimate = errorEstimate();
    estimate.elementErrors.reset();
    estimate.percent = 0.0;
    return solveLinearStatic(branch);
}

constexpr KindSteps kLinearStaticSteps{
    &AnalysisBranch::linearStaticSolverNeedsRun,
    &AnalysisBranch::canRunLinearStaticSolver,
    &AnalysisBranch::updateLinearStaticRequestCount,
    solveLinearStaticAfresh,
    &BranchList::markLinearStaticSolverDoneForEnvironment,
    false,
    &AnalysisBranch::linearStaticPostNeedsRun,
    &AnalysisBranch::canRunLinearStaticPost,
    [](BranchList& branches, AnalysisBranch& branch) { return branches.runBranchStrainStressPost(branch); },
    &BranchList::markLinearStaticPostDoneForValidation,
};

constexpr KindSteps kModalSteps{
    &AnalysisBranch::modalSolverNeedsRun,
    &AnalysisBranch::canRunModalSolver,
    &AnalysisBranch::updateModalRequestCount,
    solveModal,
    &BranchList::markModalSolverDoneForEnvironment,
    false,
    &AnalysisBranch::modalPostNeedsRun,
    &AnalysisBranch::canRunModalPost,
    [](BranchList&, AnalysisBranch& branch) { return modalPost(objectsOf(branch)); },
    &BranchList::markModalPostDoneForValidation,
};

constexpr KindSteps kThermalSteps{
    &AnalysisBranch::thermalNeedsRun,
    &AnalysisBranch::canRunThermalSolver,
    &AnalysisBranch::updateThermalRequestCount,
    solveThermal,
    &BranchList::markThermalSolverDoneForEnvironment,
    false,
    &AnalysisBranch::thermalNeedsRun,
    &AnalysisBranch::canRunThermalPost,
    [](BranchList&, AnalysisBranch&) { return thermalPost(); },
    &BranchList::markThermalPostDoneForValidation,
};

/// The optimisation fills the results of its own validation, and makes them while it solves.
constexpr KindSteps kTopologySteps{
    &AnalysisBranch::topologySolverNeedsRun,
    &AnalysisBranch::canRunTopologySolver,
    &AnalysisBranch::updateTopologyRequestCount,
    solveTopology,
    &BranchList::markTopologySolverDoneForValidation,
    true,
    &AnalysisBranch::topologyPostNeedsRun,
    &AnalysisBranch::canRunTopologyPost,
    [](BranchList&, AnalysisBranch&) { return StepResult::Done; },
    &BranchList::markTopologyPostDoneForValidation,
};

/// The solve and the post of a kind, as its steps say.
class KindDriver : public TSAnalysisDriver {
public:
    explicit KindDriver(const KindSteps& steps) : steps_(steps) {}

    StepResult solve() override {
        if (branch_->holdsSolutionsWithoutMaterial()) {
            // Nothing can be solved without a material, as in a new branch; but what was solved with the old one must
            // not stand for it.
            const ObjectId environment = branch_->environment();
            withdrawSolutions(*branches_, environment);
            branches_->recheck(environment, ClassId::Environment);
            return StepResult::Failed;
        }
        if (!((*branch_.*steps_.solverNeedsRun)() && (*branch_.*steps_.canRunSolver)())) {
            (*branch_.*steps_.updateRequestCount)();
            return StepResult::Done;
        }
        if (inputsOutOfDate())
            return StepResult::Failed;
        const StepResult result = steps_.solve(objects());
        if (result == StepResult::Done) {
            const ObjectId environment = branch_->environment();
            branches_->recheck(environment, ClassId::Environment);
            (*branches_.*steps_.markSolverDone)(steps_.solvesForValidation ? branch_->validation() : environment);
        }
        return result;
    }

    StepResult post() override {
        if (!((*branch_.*steps_.postNeedsRun)() && (*branch_.*steps_.canRunPost)()))
            return StepResult::Done;
        if (inputsOutOfDate())
            return StepResult::Failed;
        const StepResult result = steps_.post(*branches_, *branch_);
        if (result == StepResult::Done)
            (*branches_.*steps_.markPostDone)(branch_->validation());
        return result;
    }

protected:
    bool solverNeedsRun() const override { return (*branch_.*steps_.solverNeedsRun)(); }

private:
    const KindSteps& steps_;
};

class LinearStaticDriver final : public KindDriver {
public:
    LinearStaticDriver() : KindDriver(kLinearStaticSteps) {}

    bool init(AnalysisBranch* branch, BranchList* branches, ProgressCallback progress) override {
        if (branch) {
            adaptive_ = isAdaptiveModel(branch->model());
            loopLimit_ = adaptive_ ? readAdaptiveLoops() : 0;
        }
        return TSAnalysisDriver::init(branch, branches, progress);
    }

    void reset() override { errorEstimate().elementErrors.reset(); }

    StepResult adaptiveCheck(bool& again) override {
        again = false;
        if (passCount_ >= loopLimit_)
            return StepResult::Done;
        StepResult result = StepResult::Done;
        const ErrorEstimate& estimate = errorEstimate();
        if (branch_->canRunRefiner() && branch_->refinerNeedsRun() && estimate.elementErrors &&
            estimate.percent > kErrorThreshold) {
            result = refineMesh(objects(), estimate.elementErrors.get());
            again = true;
            if (result == StepResult::Done) {
                const ObjectId environment = branch_->environment();
                branches_->recheck(environment, ClassId::Environment);
                branches_->markRefinerDoneForEnvironment(environment, loopLimit_ == passCount_ + 1);
            }
        }
        ++passCount_;
        return result;
    }

protected:
    bool meshesAdaptively() const override { return adaptive_; }
    bool preparesRefinement() const override { return adaptive_; }

private:
    int loopLimit_ = 0;
    int passCount_ = 0;
    bool adaptive_ = false;
};

class ModalDriver final : public KindDriver {
public:
    ModalDriver() : KindDriver(kModalSteps) {}
};

/// No result type asks for a thermal analysis, so no branch makes this driver; it is kept complete all the same.
class ThermalDriver final : public KindDriver {
public:
    ThermalDriver() : KindDriver(kThermalSteps) {}

protected:
    bool retriesMeshing() const override { return false; }
};

class TopologyDriver final : public KindDriver {
public:
    TopologyDriver() : KindDriver(kTopologySteps) {}
};

} // namespace

BranchObjects objectsOf(const AnalysisBranch& branch) {
    return {.drawing = branch.drawing(),
            .model = branch.model(),
            .prototype = branch.prototype(),
            .environment = branch.environment(),
            .validation = branch.validation()};
}

bool TSAnalysisDriver::init(AnalysisBranch* branch, BranchList* branches, ProgressCallback progress) {
    branch_ = branch;
    branches_ = branches;
    progress_ = progress;
    if (!branch_ || !branches_ || !progress_)
        return false;
    // Whatever the run will remake starts again from the prototype's mesh: a refinement made for the old inputs is
    // dropped, and every branch of the environment hears of it, so that no step goes on with its load table.
    const bool mesherDue = branch_->mesherNeedsRun();
    if (mesherDue || branch_->loadTransferNeedsRun() || solverNeedsRun()) {
        const ObjectId environment = branch_->environment();
        attachMeshReference(environment, 0);
        branches_->recheck(environment, ClassId::Environment);
        if (isAdaptiveModel(branch_->model())) {
            if (mesherDue && preparesRefinement())
                branches_->setRefinerWatchFor(branch_->model(), ClassId::Model);
            else
                branches_->setRefinerWatchFor(environment, ClassId::Environment);
        }
    }
    return true;
}

bool TSAnalysisDriver::meshesAdaptively() const {
    return isAdaptiveModel(branch_->model());
}

StepResult TSAnalysisDriver::mesh() {
    if (!(branch_->canRunMesher() && branch_->mesherNeedsRun()))
        return StepResult::Done;
    const bool adaptive = meshesAdaptively();
    const BranchObjects branch = objects();
    StepResult result = StepResult::Failed;
    if (!retriesMeshing())
        result = meshWithAccuracy(branch, adaptive ? readAdaptiveAccuracy() : kModelAccuracy, true);
    else if (adaptive)
        result = meshOnLadder(branch, readAdaptiveAccuracy());
    else
        result = meshWithAccuracy(branch, kModelAccuracy, true);
    if (result == StepResult::Done) {
        branches_->recheck(branch.prototype, ClassId::Prototype);
        branches_->markMesherDoneForModel(branch.model);
    }
    return result;
}

StepResult TSAnalysisDriver::adaptiveCheck(bool& again) {
    again = false;
    return StepResult::Done;
}

StepResult TSAnalysisDriver::loadTransfer() {
    if (!branch_->loadTransferNeedsRun())
        return StepResult::Done;
    // A mesher still due at this point could not run, for want of a part: the mesh there is belongs to another.
    if (!branch_->canRunLoadTransfer() || branch_->mesherNeedsRun()) {
        // Loads that cannot be carried onto the mesh of the part leave nothing to compute, as in a new branch; but what
        // was computed from the old ones must not stand for them.
        const ObjectId environment = branch_->environment();
        if (!holdsAnalysisOutputs(environment))
            return StepResult::Done;
        withdrawAnalysis(*branches_, environment);
        branches_->recheck(environment, ClassId::Environment);
        return StepResult::Failed;
    }
    const StepResult result = runLoadTransfer(objects());
    if (result == StepResult::Done) {
        branches_->recheck(branch_->environment(), ClassId::Environment);
        branches_->markLoadTransferDoneForEnvironment(branch_->environment());
    }
    return result;
}

bool TSAnalysisDriver::inputsOutOfDate() const {
    return branch_->mesherNeedsRun() || branch_->loadTransferNeedsRun();
}

std::unique_ptr<TSAnalysisDriver> makeDriver(AnalysisKind kind) {
    switch (kind) {
    case AnalysisKind::LinearStatic:
        return std::make_unique<LinearStaticDriver>();
    case AnalysisKind::Modal:
        return std::make_unique<ModalDriver>();
    case AnalysisKind::Thermal:
        return std::make_unique<ThermalDriver>();
    case AnalysisKind::Topology:
        return std::make_unique<TopologyDriver>();
    }
    return nullptr;
}

} // namespace tessara::validation
