#pragma once

// The analysis branches of one database: one for every path from a drawing down through project, model and
// environment to a validation, a path ending higher up while it has no deeper object. Two event handlers keep the list
// in step with the database: additions make and fill branches, removals prune them, and changes re-parent them or
// mark the steps whose inputs have changed.

#include "interfaces/class_id.h"
#include "interfaces/event_dispatcher.h"
#include "interfaces/id_list.h"
#include "interfaces/validation.h"
#include "interfaces/value_key.h"
#include "services/validation/analysis_branch.h"

#include <functional>
#include <memory>
#include <vector>

namespace tessara::validation {

/// The environment that contains a load or support; 0 for an object of another class.
ObjectId loadOwner(ObjectId load, ClassId classId);

class BranchList {
public:
    BranchList() = default;
    BranchList(const BranchList&) = delete;
    BranchList& operator=(const BranchList&) = delete;
    /// Deletes the handles and leaves the stored states alone.
    ~BranchList() = default;

    int count() const { return static_cast<int>(branches_.size()); }
    /// The index must be below count().
    AnalysisBranch& at(int index) const { return *branches_[index]; }

    /// The first branch that holds the object under that class; null when none does, or for a class that no branch
    /// holds.
    AnalysisBranch* findBranch(ObjectId id, ClassId classId) const;
    /// The branch of the object's parent in the hierarchy: a project's drawing, a model's project, an environment's
    /// model or a validation's environment.
    AnalysisBranch* findParentBranch(ObjectId id, ClassId classId) const;
    /// How many branches have that drawing, project, model, environment or validation.
    int countBranches(ObjectId id, ClassId classId) const;
    AnalysisBranch* findBranchByValidation(ObjectId validation) const;

    /// Checks the branches of an environment (ClassId::Environment) or a prototype (ClassId::Prototype) against it.
    void recheck(ObjectId id, ClassId classId);
    /// A new solution will make the refiner of every branch of the model or environment run again.
    void setRefinerWatchFor(ObjectId id, ClassId classId);

    /// Replaces the handles by those of the states listed in the database, whose posts must then run.
    void rebuildFromGroup();
    /// Deletes the handles and leaves the stored states alone.
    void clear();
    /// Brings the results of older data up to date after a load.
    void refreshResults();
    /// Runs the whole linear-static post of the branch.
    StepResult runBranchStrainStressPost(AnalysisBranch& branch);

    // Each mark reaches every branch, in list order, that has the model, environment or validation.
    void markMesherDoneForModel(ObjectId model);
    void markRefinerDoneForEnvironment(ObjectId environment, bool lastPass);
    void markLoadTransferDoneForEnvironment(ObjectId environment);
    void markLinearStaticSolverDoneForEnvironment(ObjectId environment);
    void markModalSolverDoneForEnvironment(ObjectId environment);
    void markThermalSolverDoneForEnvironment(ObjectId environment);
    void markTopologySolverDoneForEnvironment(ObjectId environment);
    /// An optimization fills the results of one validation only, so only its branches become up to date.
    void markTopologySolverDoneForValidation(ObjectId validation);
    void markLinearStaticPostDoneForValidation(ObjectId validation);
    void markModalPostDoneForValidation(ObjectId validation);
    void markThermalPostDoneForValidation(ObjectId validation);
    void markTopologyPostDoneForValidation(ObjectId validation);

    // What follows an event; the addition handlers also serve to build branches directly.
    void drawingAdded(ObjectId drawing);
    void projectAdded(ObjectId project);
    void modelAdded(ObjectId model);
    void environmentAdded(ObjectId environment);
    void validationAdded(ObjectId validation);
    void prototypeAdded(ObjectId prototype);
    void resultAdded(ObjectId result);
    void answerAdded(ObjectId answer);
    void loadAdded(ObjectId load, ClassId classId);
    void supportAdded(ObjectId support, ClassId classId);

    void drawingRemoved(ObjectId drawing);
    void projectRemoved(ObjectId project);
    void modelRemoved(ObjectId model);
    void environmentRemoved(ObjectId environment);
    void validationRemoved(ObjectId validation);
    void prototypeRemoved(ObjectId prototype);
    void resultRemoved(ObjectId result);
    void answerRemoved(ObjectId answer);
    void loadRemoved(ObjectId load);
    void supportRemoved(ObjectId support);

    void drawingChanged(ObjectId drawing);
    void projectChanged(ObjectId project);
    void modelChanged(ObjectId model);
    void environmentChanged(ObjectId environment);
    void validationChanged(ObjectId validation);
    void prototypeChanged(ObjectId prototype);
    void resultChanged(ObjectId result);
    void answerChanged(ObjectId answer);
    void loadChanged(ObjectId load, ClassId classId);
    void supportChanged(ObjectId support, ClassId classId);

    /// The host's part was modified or erased. An erased part leaves its prototypes without one.
    void partChanged(const ValueKey& part, bool erased);

private:
    /// The states of the branches that pass the test now. A walk goes over these, since its edits may prune.
    std::vector<ObjectId> statesWhere(const std::function<bool(const AnalysisBranch&)>& test) const;
    /// Null once the branch has been pruned.
    AnalysisBranch* branchOfState(ObjectId stateId) const;
    /// Runs the action on every branch, in list order, that passes the test when the walk begins.
    void forEachWhere(const std::function<bool(const AnalysisBranch&)>& test,
                      const std::function<void(AnalysisBranch&)>& action);
    /// The same for the branches that hold the object.
    void forEachHolding(ObjectId id, ClassId classId, const std::function<void(AnalysisBranch&)>& action);
    /// A new branch, inheriting the levels above `level` from the parent's branch when there is one.
    AnalysisBranch* makeChildBranch(const AnalysisBranch* parent, ClassId level);
    /// Takes the object's branch when it ends just above the object, else makes one.
    AnalysisBranch* branchForNewLevel(ObjectId id, ClassId classId);
    /// Every branch that holds the object loses it with what lies below, and goes when another branch holds the
    /// parent that it keeps.
    void removeLevel(ObjectId id, ClassId classId);
    AnalysisBranch* append(std::unique_ptr<AnalysisBranch> branch);
    /// Takes the branch out of the list and its state out of the database.
    void prune(ObjectId stateId);

    std::vector<std::unique_ptr<AnalysisBranch>> branches_;
};

/// Whether the mesher must run for the branch that holds the object; true also without a list or such a branch.
bool mesherNeedsRunFor(const BranchList* list, ObjectId id, ClassId classId);

/// The handler of EventKind::Object that keeps the current list in step.
void onTableChange(TSEvent& event);
/// The handler of EventKind::Part.
void findAnswersPartHandler(TSEvent& event);

} // namespace tessara::validation
