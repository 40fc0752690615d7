#pragma once

// The solve controller runs the drivers of one branch, one for each kind of analysis that its validation asks for,
// through a fixed sequence: mesh, then passes of load transfer, solve and adaptive check while a driver asks for
// another, then post. A driver whose step does not succeed leaves the run; the others go on.

#include "interfaces/object_base.h"
#include "interfaces/progress.h"
#include "interfaces/validation.h"
#include "services/validation/analysis_drivers.h"

#include <memory>
#include <vector>

namespace tessara::validation {

/// What the hierarchy update asks of a controller, which it makes as ClassId::SolveController.
class TSFAController : public TSObjectBase {
public:
    TSFAController() : TSObjectBase(ClassId::SolveController) {}

    /// False when the validation has no branch or asks for no analysis; the run then does nothing.
    virtual bool init(ObjectId validation, HostProgressCallback progress) = 0;
    /// Resets and deletes the drivers.
    virtual void clear() = 0;
    virtual StepResult run() = 0;
    virtual bool hasRun() const = 0;
    virtual StepResult beforeRun() = 0;
    virtual StepResult afterRun() = 0;
};

class TSDefaultFAController final : public TSFAController {
public:
    bool init(ObjectId validation, HostProgressCallback progress) override;
    void clear() override;
    /// Done when every driver came through all its steps.
    StepResult run() override;
    bool hasRun() const override { return runCount_ != 0; }
    StepResult beforeRun() override { return StepResult::Done; }
    StepResult afterRun() override { return StepResult::Done; }
    int dump(PrintFunction print) const override;

    /// For a driver made otherwise than from the branch.
    void addDriver(std::unique_ptr<TSAnalysisDriver> driver) { drivers_.push_back(std::move(driver)); }

private:
    void createDrivers();

    std::vector<std::unique_ptr<TSAnalysisDriver>> drivers_;
    HostProgressCallback callback_ = nullptr;
    AnalysisBranch* branch_ = nullptr;
    int runCount_ = 0;
};

/// Brings the validation up to date: Done, Failed (a cancel too) or ServiceNotLoaded.
class TSHierarchyUpdate final : public ITSHierarchyUpdate {
public:
    StepResult update(ObjectId validation, HostProgressCallback progress) override;
    StepResult updateIfPostPending(ObjectId validation, HostProgressCallback progress) override;
    int dump(PrintFunction print) const override;

private:
    StepResult updateBranch(ObjectId validation, HostProgressCallback progress);
};

} // namespace tessara::validation
