#pragma once

// One analysis branch: a path from a drawing down to a validation, with the model's prototype and the environment's
// loads, supports, answers and results. Its handle answers which steps must and can run, records a step's inputs when
// the step has run, and marks steps to run again when the objects they read have changed.
//
// Every query answers 0 (or false) when the branch's state cannot be looked up, and every mark and edit is then
// ignored. A mark or check that changes the state does so in a transaction of its own, so the database reports the
// state as changed; the branch list ignores that.

#include "interfaces/answers.h"
#include "interfaces/database_access.h"
#include "interfaces/result_type.h"
#include "services/validation/branch_state.h"

#include <cstdint>
#include <memory>

namespace tessara::validation {

/// The kinds of analysis that a validation may ask for.
enum class AnalysisKind : std::int32_t { LinearStatic = 6, Modal = 7, Thermal = 8, Topology = 9 };

/// The first step that a branch must run, as a summary.
enum class BranchStatus : std::int32_t { MesherDue = 2, SolveDue = 3, PostDue = 4, UpToDate = 5 };

/// Types 1 to 28 are linear static, 47 topology and 48 modal; no type is thermal.
bool resultTypeHasKind(ResultType type, AnalysisKind kind);
/// The four stress answers are linear static.
bool answerCodeHasKind(AnswerCode code, AnalysisKind kind);
/// The class under which a branch holds a stress answer is linear static.
bool answerClassHasKind(ClassId memberClass, AnalysisKind kind);

class AnalysisBranch {
public:
    /// A branch with a new stored state, listed in the group kBranchStateGroup; null when none could be made.
    static std::unique_ptr<AnalysisBranch> create();
    /// The branch of a stored state. Its posts are marked to run, since their results were not stored.
    static std::unique_ptr<AnalysisBranch> attach(ObjectId stateId);

    explicit AnalysisBranch(ObjectId stateId) : stateId_(stateId) {}
    AnalysisBranch(const AnalysisBranch&) = delete;
    AnalysisBranch& operator=(const AnalysisBranch&) = delete;

    /// Removes the stored state from its group and from the database. The handle is the caller's to delete.
    void destroy();

    ObjectId stateId() const { return stateId_; }
    /// Empty when the state is missing or of another class.
    Lookup<FABranchState> state() const;
    Lookup<FABranchState> stateForWrite() const;
    /// Copies the step's state into a target of its kind; nothing when the state is missing.
    void copyStep(StepType type, TSStepState& target) const;

    // Members. 0 when the branch has none of that kind.
    ObjectId drawing() const;
    ObjectId project() const;
    ObjectId model() const;
    ObjectId environment() const;
    ObjectId validation() const;
    ObjectId prototype() const;
    /// The prototype's material.
    ObjectId material() const;
    /// The prototype names a material that is there to be read; one removed from the database counts as none.
    bool hasMaterial() const;
    /// Results and answers that ask for this kind.
    int countRequests(AnalysisKind kind) const;
    int countSupports() const;
    bool holdsLoad(ObjectId id) const;
    bool holdsSupport(ObjectId id) const;
    bool holdsResult(ObjectId id) const;
    bool holdsAnswer(ObjectId id) const;

    // Whether a step must run.
    bool mesherNeedsRun() const;
    bool refinerNeedsRun() const;
    bool loadTransferNeedsRun() const;
    bool linearStaticSolverNeedsRun() const;
    bool modalSolverNeedsRun() const;
    bool topologySolverNeedsRun() const;
    bool linearStaticPostNeedsRun() const;
    bool modalPostNeedsRun() const;
    bool topologyPostNeedsRun() const;
    /// Always false: thermal analysis is never run, whatever its two steps hold.
    bool thermalNeedsRun() const { return false; }

    // Whether the objects that a step needs are there.
    /// The prototype has a part.
    bool canRunMesher() const;
    /// The model is meshed adaptively, the prototype has a mesh and the environment a solution.
    bool canRunRefiner() const;
    /// A support, and a mesh linked to the environment.
    bool canRunLoadTransfer() const;
    /// A request of the kind, a material and a load table.
    bool canRunLinearStaticSolver() const;
    bool canRunModalSolver() const;
    bool canRunThermalSolver() const;
    bool canRunTopologySolver() const;
    /// A request of the kind, and a solution.
    bool canRunLinearStaticPost() const;
    bool canRunThermalPost() const;
    bool canRunTopologyPost() const;
    /// A modal request, and a modal solution with modes.
    bool canRunModalPost() const;

    /// The environment holds solutions while the branch has no material: nothing stands behind them any longer.
    bool holdsSolutionsWithoutMaterial() const;

    /// The first kind of step that must and can run. The refiner does not count.
    BranchStatus branchStatus() const;

    // Marks: the step is up to date, with its current inputs recorded. An input whose object is missing keeps the
    // value recorded before.
    void markMesherDone();
    /// After the last pass a new solution no longer makes the refiner run again.
    void markRefinerDone(bool lastPass);
    void markLoadTransferDone();
    void markLinearStaticSolverDone();
    void markModalSolverDone();
    void markThermalSolverDone();
    void markTopologySolverDone();
    void markLinearStaticPostDone();
    void markModalPostDone();
    void markThermalPostDone();
    void markTopologyPostDone();
    /// These record only the number of requests of the solver's kind.
    void updateLinearStaticRequestCount();
    void updateModalRequestCount();
    void updateThermalRequestCount();
    void updateTopologyRequestCount();
    /// A new solution makes the refiner run again.
    void setRefinerWatch();

    // Edits of the members, each with the steps that it puts out of date.
    void addDrawing(ObjectId drawing);
    void addProject(ObjectId project);
    void addPrototype(ObjectId prototype);
    /// With the model's prototype.
    void addModel(ObjectId model);
    /// With its loads and supports.
    void addEnvironment(ObjectId environment);
    /// With its stress answers and the results that ask for an analysis.
    void addValidation(ObjectId validation);
    void addLinearStaticRequest(ObjectId id, ClassId memberClass);
    void addModalRequest(ObjectId id, ClassId memberClass);
    void addThermalRequest(ObjectId id, ClassId memberClass);
    void addTopologyRequest(ObjectId id, ClassId memberClass);
    void addLoad(ObjectId id, ClassId memberClass);
    void removeObject(ObjectId id);
    /// These three drop every member from that level down, and put out of date the steps that those fed.
    void removeModel(ObjectId model);
    void removeEnvironment(ObjectId environment);
    void removeValidation(ObjectId validation);
    void removeLoad(ObjectId id);
    /// Takes over a member of the other branch with the state of the steps that it feeds.
    void inheritDrawing(const AnalysisBranch& other);
    void inheritProject(const AnalysisBranch& other);
    void inheritModel(const AnalysisBranch& other);
    void inheritEnvironment(const AnalysisBranch& other);

    // Checks: compare the recorded inputs with the current objects, and mark the steps whose inputs have changed.
    void checkMaterial();
    void checkDrawing();
    void checkModel();
    void checkPrototype();
    void checkLoad(ObjectId load);
    void checkEnvironment();
    void checkTopologyResult(ObjectId result);
    /// The part or the mesh has changed: the mesher and the load transfer must run.
    void markMeshOutOfDate();

private:
    ObjectId stateId_;
};

} // namespace tessara::validation
