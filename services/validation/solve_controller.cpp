#include "services/validation/solve_controller.h"

#include "interfaces/database_access.h"
#include "interfaces/event_dispatcher.h"
#include "services/validation/entry_guard.h"
#include "services/validation/step_progress.h"
#include "services/validation/view_base_table.h"

#include <algorithm>
#include <numeric>

namespace tessara::validation {
namespace {

constexpr std::array kKinds{AnalysisKind::LinearStatic, AnalysisKind::Modal, AnalysisKind::Thermal,
                            AnalysisKind::Topology};

/// Null when there is no list or the validation has no branch.
AnalysisBranch* branchOf(ObjectId validation) {
    BranchList* list = currentBranchList();
    return list ? list->findBranchByValidation(validation) : nullptr;
}

/// The status after the material has been checked against what the solvers recorded.
std::optional<BranchStatus> branchStatusOf(ObjectId validation) {
    AnalysisBranch* branch = branchOf(validation);
    if (!branch)
        return std::nullopt;
    branch->checkMaterial();
    return branch->branchStatus();
}

/// The database's changes are applied at the end of the run, and the host hears of none meanwhile but those that a
/// step lets through on purpose.
class RunScope {
public:
    RunScope() : dispatcher_(*theQel()->getEventDispatcher()) { dispatcher_.suspend(); }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    ~RunScope() { dispatcher_.resume(); }

private:
    Transaction transaction_;
    TSEventDispatcher& dispatcher_;
};

/// The drivers of a run, each dropped, to null, when a step of its does not succeed.
class DriverRun {
public:
    explicit DriverRun(const std::vector<std::unique_ptr<TSAnalysisDriver>>& drivers) {
        for (const auto& driver : drivers)
            working_.push_back(driver.get());
    }

    StepResult run() {
        reportProgress(0, stage::kStartMeshing);
        forEachLive(all(), &TSAnalysisDriver::mesh);
        if (live() > 0) {
            reportProgress(100, stage::kStartMeshing);
            for (std::vector<std::size_t> pass = all(); !pass.empty();)
                pass = runPass(pass);
        }
        if (live() > 0) {
            reportProgress(0, stage::kPost);
            forEachLive(all(), &TSAnalysisDriver::post);
            reportProgress(100, stage::kPost);
        }
        return live() == working_.size() ? StepResult::Done : StepResult::Failed;
    }

private:
    std::vector<std::size_t> all() const {
        std::vector<std::size_t> indices(working_.size());
        std::iota(indices.begin(), indices.end(), 0);
        return indices;
    }

    std::size_t live() const {
        return static_cast<std::size_t>(std::ranges::count_if(working_, [](auto* d) { return d; }));
    }

    void forEachLive(const std::vector<std::size_t>& indices, StepResult (TSAnalysisDriver::*step)()) {
        for (const std::size_t index : indices)
            if (TSAnalysisDriver*& driver = working_[index]; driver && (driver->*step)() != StepResult::Done)
                driver = nullptr;
    }

    /// One pass of load transfer, solve and adaptive check. A refinement changes the mesh of every analysis of the
    /// environment, so when any driver asks for another pass, every driver still in the run takes part in it.
    std::vector<std::size_t> runPass(const std::vector<std::size_t>& pass) {
        reportProgress(0, stage::kStartPass);
        forEachLive(pass, &TSAnalysisDriver::loadTransfer);
        if (live() > 0)
            forEachLive(pass, &TSAnalysisDriver::solve);
        bool anotherPass = false;
        if (live() > 0)
            for (const std::size_t index : pass) {
                TSAnalysisDriver*& driver = working_[index];
                bool again = false;
                if (driver && driver->adaptiveCheck(again) != StepResult::Done)
                    driver = nullptr;
                anotherPass = anotherPass || (driver && again);
            }
        if (live() > 0)
            reportProgress(100, stage::kStartPass);
        std::vector<std::size_t> next;
        if (anotherPass)
            for (const std::size_t index : all())
                if (working_[index])
                    next.push_back(index);
        return next;
    }

    std::vector<TSAnalysisDriver*> working_;
};

} // namespace

bool TSDefaultFAController::init(ObjectId validation, HostProgressCallback progress) {
    setProgressCallback(progress);
    callback_ = progress;
    branch_ = branchOf(validation);
    if (!branch_)
        return false;
    createDrivers();
    return !drivers_.empty();
}

void TSDefaultFAController::createDrivers() {
    BranchList* list = currentBranchList();
    for (const AnalysisKind kind : kKinds) {
        if (branch_->countRequests(kind) < 1)
            continue;
        std::unique_ptr<TSAnalysisDriver> driver = makeDriver(kind);
        if (driver && driver->init(branch_, list, stepProgress))
            drivers_.push_back(std::move(driver));
    }
}

void TSDefaultFAController::clear() {
    for (const auto& driver : drivers_)
        driver->reset();
    drivers_.clear();
}

StepResult TSDefaultFAController::run() {
    const StepResult result = DriverRun(drivers_).run();
    ++runCount_;
    return result;
}

int TSDefaultFAController::dump(PrintFunction print) const {
    TSObjectBase::dump(print);
    return print(" :- TSDefaultFAController\n");
}

StepResult TSHierarchyUpdate::update(ObjectId validation, HostProgressCallback progress) {
    return answerOrFail(StepResult::Failed, [&] { return updateBranch(validation, progress); });
}

StepResult TSHierarchyUpdate::updateBranch(ObjectId validation, HostProgressCallback progress) {
    // The first report already goes to this run's callback.
    setProgressCallback(progress);
    reportProgress(0, stage::kStartMeshing);
    const std::optional<BranchStatus> status = branchStatusOf(validation);
    if (!status)
        return StepResult::Failed;
    if (*status == BranchStatus::UpToDate) {
        reportProgress(100, stage::kUpToDate);
        return StepResult::Done;
    }
    const auto controller = createObject<TSFAController>(ClassId::SolveController);
    if (!controller)
        return StepResult::ServiceNotLoaded;

    StepResult result = StepResult::Done;
    {
        const RunScope scope;
        controller->init(validation, progress);
        while (!controller->hasRun()) {
            StepResult step = controller->beforeRun();
            if (step == StepResult::Done)
                step = controller->run();
            if (step == StepResult::Done)
                step = controller->afterRun();
            if (step != StepResult::Done)
                result = step;
        }
        controller->clear();
    }
    // Only these answers are the host's: a step's own reason is on the console.
    return result == StepResult::Done || result == StepResult::ServiceNotLoaded ? result : StepResult::Failed;
}

StepResult TSHierarchyUpdate::updateIfPostPending(ObjectId validation, HostProgressCallback progress) {
    return answerOrFail(StepResult::Failed, [&] {
        const std::optional<BranchStatus> status = branchStatusOf(validation);
        if (!status)
            return StepResult::Failed;
        if (*status == BranchStatus::PostDue)
            return updateBranch(validation, progress);
        return *status == BranchStatus::UpToDate ? StepResult::Done : StepResult::Failed;
    });
}

int TSHierarchyUpdate::dump(PrintFunction print) const {
    TSObjectBase::dump(print);
    return print(" :- TSHierarchyUpdate\n");
}

} // namespace tessara::validation
