#include "services/validation/analysis_drivers.h"

#include "interfaces/object_links.h"
#include "services/validation/adaptive_settings.h"
#include "services/validation/mesh_links.h"
#include "services/validation/mesh_requests.h"
#include "services/validation/object_interface.h"
#include "services/validation/result_posts.h"
#include "services/validation/solver_calls.h"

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

/// Coarse to fine: a mesher that fails on one target may succeed on a finer one. Only Retry climbs.
StepResult meshOnLadder(const BranchObjects& branch, double first) {
    StepResult result = meshWithAccuracy(branch, first, false);
    if (result == StepResult::Retry)
        result = meshWithAccuracy(branch, (first + 1.0) * 0.5, false);
    if (result == StepResult::Retry)
        result = meshWithAccuracy(branch, 1.0, true);
    return result;
}

class LinearStaticDriver final : public TSAnalysisDriver {
public:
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

    StepResult solve() override {
        if (!(branch_->linearStaticSolverNeedsRun() && branch_->canRunLinearStaticSolver())) {
            branch_->updateLinearStaticRequestCount();
            return StepResult::Done;
        }
        if (inputsOutOfDate())
            return StepResult::Failed;
        ErrorEstimate& estimate = errorEstimate();
        estimate.elementErrors.reset();
        estimate.percent = 0.0;
        const StepResult result = solveLinearStatic(objects());
        if (result == StepResult::Done) {
            branches_->recheck(branch_->environment(), ClassId::Environment);
            branches_->markLinearStaticSolverDoneForEnvironment(branch_->environment());
        }
        return result;
    }

    StepResult post() override {
        if (!(branch_->linearStaticPostNeedsRun() && branch_->canRunLinearStaticPost()))
            return StepResult::Done;
        if (inputsOutOfDate())
            return StepResult::Failed;
        const StepResult result = branches_->runBranchStrainStressPost(*branch_);
        if (result == StepResult::Done)
            branches_->markLinearStaticPostDoneForValidation(branch_->validation());
        return result;
    }

protected:
    bool meshesAdaptively() const override { return adaptive_; }
    bool solverNeedsRun() const override { return branch_->linearStaticSolverNeedsRun(); }
    bool preparesRefinement() const override { return adaptive_; }

private:
    int loopLimit_ = 0;
    int passCount_ = 0;
    bool adaptive_ = false;
};

class ModalDriver final : public TSAnalysisDriver {
public:
    StepResult solve() override {
        if (!(branch_->modalSolverNeedsRun() && branch_->canRunModalSolver())) {
            branch_->updateModalRequestCount();
            return StepResult::Done;
        }
        if (inputsOutOfDate())
            return StepResult::Failed;
        const StepResult result = solveModal(objects());
        if (result == StepResult::Done) {
            branches_->recheck(branch_->environment(), ClassId::Environment);
            branches_->markModalSolverDoneForEnvironment(branch_->environment());
        }
        return result;
    }

    StepResult post() override {
        if (!(branch_->modalPostNeedsRun() && branch_->canRunModalPost()))
            return StepResult::Done;
        if (inputsOutOfDate())
            return StepResult::Failed;
        const StepResult result = modalPost(objects());
        if (result == StepResult::Done)
            branches_->markModalPostDoneForValidation(branch_->validation());
        return result;
    }

protected:
    bool solverNeedsRun() const override { return branch_->modalSolverNeedsRun(); }
};

/// No result type asks for a thermal analysis, so no branch makes this driver; it is kept complete all the same.
class ThermalDriver final : public TSAnalysisDriver {
public:
    StepResult solve() override {
        if (!(branch_->thermalNeedsRun() && branch_->canRunThermalSolver())) {
            branch_->updateThermalRequestCount();
            return StepResult::Done;
        }
        if (inputsOutOfDate())
            return StepResult::Failed;
        const StepResult result = solveThermal(objects());
        if (result == StepResult::Done) {
            branches_->recheck(branch_->environment(), ClassId::Environment);
            branches_->markThermalSolverDoneForEnvironment(branch_->environment());
        }
        return result;
    }

    StepResult post() override {
        if (!(branch_->thermalNeedsRun() && branch_->canRunThermalPost()))
            return StepResult::Done;
        const StepResult result = thermalPost();
        if (result == StepResult::Done)
            branches_->markThermalPostDoneForValidation(branch_->validation());
        return result;
    }

protected:
    bool retriesMeshing() const override { return false; }
    bool solverNeedsRun() const override { return branch_->thermalNeedsRun(); }
};

class TopologyDriver final : public TSAnalysisDriver {
public:
    StepResult solve() override {
        if (!(branch_->topologySolverNeedsRun() && branch_->canRunTopologySolver())) {
            branch_->updateTopologyRequestCount();
            return StepResult::Done;
        }
        if (inputsOutOfDate())
            return StepResult::Failed;
        const StepResult result = solveTopology(objects());
        if (result == StepResult::Done) {
            branches_->recheck(branch_->environment(), ClassId::Environment);
            // The optimisation filled the results of this validation only.
            branches_->markTopologySolverDoneForValidation(branch_->validation());
        }
        return result;
    }

    /// The results were made while solving.
    StepResult post() override {
        if (!(branch_->topologyPostNeedsRun() && branch_->canRunTopologyPost()))
            return StepResult::Done;
        if (inputsOutOfDate())
            return StepResult::Failed;
        branches_->markTopologyPostDoneForValidation(branch_->validation());
        return StepResult::Done;
    }

protected:
    bool solverNeedsRun() const override { return branch_->topologySolverNeedsRun(); }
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
    if (!(branch_->loadTransferNeedsRun() && branch_->canRunLoadTransfer()))
        return StepResult::Done;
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
