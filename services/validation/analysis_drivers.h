#pragma once

// An analysis driver carries one kind of analysis of one branch through the steps of a run. Each step first asks the
// branch whether it is due: its state says that it must run and the objects it needs are there. A step that is not due
// answers Done at once; a step that ran marks itself up to date on every branch that shares what it made. A failed step
// marks nothing, so it is due again at the next run.

#include "interfaces/progress.h"
#include "interfaces/validation.h"
#include "services/validation/branch_list.h"
#include "services/validation/branch_objects.h"

#include <memory>

namespace tessara::validation {

BranchObjects objectsOf(const AnalysisBranch& branch);

class TSAnalysisDriver {
public:
    virtual ~TSAnalysisDriver() = default;

    /// False unless all three are given.
    virtual bool init(AnalysisBranch* branch, BranchList* branches, ProgressCallback progress);
    /// Frees what the run kept for later passes.
    virtual void reset() {}
    virtual StepResult mesh();
    /// Sets `again` when the driver wants another pass of load transfer, solve and adaptive check.
    virtual StepResult adaptiveCheck(bool& again);
    virtual StepResult loadTransfer();
    virtual StepResult solve() = 0;
    virtual StepResult post() = 0;

protected:
    /// Whether the model is meshed adaptively, with the targets of ADAPTIVE_ACCURACY.
    virtual bool meshesAdaptively() const;
    /// A single attempt, or the ladder of coarse to fine targets of an adaptive model.
    virtual bool retriesMeshing() const { return true; }
    virtual bool solverNeedsRun() const = 0;
    virtual bool preparesRefinement() const { return false; }

    /// A step about to run on the mesh or the load table of a step still due would give a result that belongs to
    /// neither, so it fails instead.
    bool inputsOutOfDate() const;
    BranchObjects objects() const { return objectsOf(*branch_); }

    AnalysisBranch* branch_ = nullptr;
    BranchList* branches_ = nullptr;
    ProgressCallback progress_ = nullptr;
};

/// The driver of a kind; null for a kind without one.
std::unique_ptr<TSAnalysisDriver> makeDriver(AnalysisKind kind);

} // namespace tessara::validation
