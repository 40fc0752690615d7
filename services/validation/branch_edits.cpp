/*
 * Edits the state of one AnalysisBranch: objects join it, leave it again, or are taken over from
 * another branch. The edits go through changeState or updateStep, and many of them also mark the
 * steps that must run again. Adding a model, an environment or a validation reads that object too
 * and brings in what hangs on it. The inherit methods copy the upper part of a path level by
 * level, from the drawing down to the environment, so that a new branch can continue where another
 * one forks.
 */
#include "interfaces/answers.h"
#include "interfaces/hierarchy.h"
#include "interfaces/loads.h"
#include "interfaces/result.h"
#include "services/validation/analysis_branch.h"
#include "services/validation/branch_inputs.h"
#include "services/validation/step_access.h"

#include <array>
#include <optional>

namespace tessara::validation {
namespace {

/// The steps that the objects of a level and all below it feed.
const StepSet kValidationSteps{StepType::TopologySolver, StepType::LinearStaticPost, StepType::ModalPost,
                               StepType::ThermalPost, StepType::TopologyPost};
// Holds all four solvers, where the validation set has TopologySolver alone, the one solver that
// every new request of its kind marks. Mesher is absent because removing an environment leaves the
// model in the branch.
const StepSet kEnvironmentSteps{StepType::MeshRefiner,      StepType::LoadTransfer,  StepType::LinearStaticSolver,
                                StepType::ModalSolver,      StepType::ThermalSolver, StepType::TopologySolver,
                                StepType::LinearStaticPost, StepType::ModalPost,     StepType::ThermalPost,
                                StepType::TopologyPost};
// Mesher joins the set here, since belowModel also covers the prototype, whose part the mesh
// depends on.
const StepSet kModelSteps{
    StepType::Mesher,      StepType::MeshRefiner,   StepType::LoadTransfer,   StepType::LinearStaticSolver,
    StepType::ModalSolver, StepType::ThermalSolver, StepType::TopologySolver, StepType::LinearStaticPost,
    StepType::ModalPost,   StepType::ThermalPost,   StepType::TopologyPost};

// Results are held under ClassId::Result, but answers under the class that subAnswerClass derives
// from their code, so both forms are tested.
bool isRequestClass(ClassId classId) {
    return classId == ClassId::Result || isSubAnswerClass(classId);
}

bool belowValidation(ClassId classId) {
    return classId == ClassId::Validation || isRequestClass(classId);
}

// Each of these predicates includes its own level and builds on the one beneath it. The drawing
// and the project are named in none of them, so they outlast a dropLevel call.
bool belowEnvironment(ClassId classId) {
    return classId == ClassId::Environment || isLoadOrSupportClass(classId) || belowValidation(classId);
}

bool belowModel(ClassId classId) {
    return classId == ClassId::Model || classId == ClassId::Prototype || belowEnvironment(classId);
}

/// Removes every member that one of the classes holds, and marks the steps that they fed. The objects themselves may
/// be gone already, so nothing is read of them.
template <class Below>
void dropLevel(const AnalysisBranch& branch, Below below, StepSet steps) {
    // The class alone decides which members go, which is why removeModel, removeEnvironment and
    // removeValidation ignore the id they receive.
    changeState(branch, [&](FABranchState& state) {
        state.removeMembersOfClass(below);
        steps.markIn(state);
    });
}

/// When a new request makes the solver of its kind run.
enum class SolverRun { ForTheFirstRequest, ForEveryRequest };

/// What a new request puts out of date.
struct RequestSteps {
    StepType solver;
    SolverRun run;
    // Empty for thermal and topology requests, which mark no post here.
    std::optional<StepType> post;
};

void addRequest(const AnalysisBranch& branch, ObjectId id, ClassId memberClass, const RequestSteps& steps) {
    changeState(branch, [&](FABranchState& state) {
        // The cast gives null for a step that is not a solver. The test for the first request then
        // fails instead of reading a count that does not exist.
        const auto* solver = dynamic_cast<const SolverStepState*>(state.step(steps.solver));
        // The count is read before addMember below, so 0 means that no earlier request is held.
        // The first modal request marks ModalSolver and ModalPost, a second one only ModalPost; a
        // second topology request marks TopologySolver again.
        if (steps.run == SolverRun::ForEveryRequest || (solver && solver->requestCount == 0))
            state.markToRun(steps.solver);
        if (steps.post)
            state.markToRun(*steps.post);
        state.addMember(id, memberClass);
    });
}

// An id of 0 means no object. Callers can therefore pass on a level that the source lacks without
// a check, and the state is not opened for it.
void addMemberOf(const AnalysisBranch& branch, ObjectId id, ClassId classId) {
    if (id != 0)
        changeState(branch, [&](FABranchState& state) { state.addMember(id, classId); });
}

} // namespace

void AnalysisBranch::addDrawing(ObjectId drawing) {
    addMemberOf(*this, drawing, ClassId::Drawing);
}

void AnalysisBranch::addProject(ObjectId project) {
    addMemberOf(*this, project, ClassId::Project);
}

void AnalysisBranch::addPrototype(ObjectId prototype) {
    addMemberOf(*this, prototype, ClassId::Prototype);
}

void AnalysisBranch::addModel(ObjectId model) {
    addMemberOf(*this, model, ClassId::Model);
    // A model that cannot be read counts as one without a prototype: both give 0, and the model
    // joins alone.
    if (const ObjectId prototype = readValue(model, &TSModel::getPrototype).value_or(0))
        addPrototype(prototype);
}

void AnalysisBranch::addEnvironment(ObjectId environment) {
    addMemberOf(*this, environment, ClassId::Environment);
    for (const ObjectId id : readValue(environment, &TSEnvironment::getContainedObjects).value_or(TSIdList()))
        if (auto object = lookupForRead(id); object && isLoadOrSupportClass(object->classId())) {
            // The class is copied out first, since the object must not be read after its release
            // and addLoad still needs the value.
            const ClassId classId = object->classId();
            object.release();
            addLoad(id, classId);
        }
}

void AnalysisBranch::addValidation(ObjectId validation) {
    addMemberOf(*this, validation, ClassId::Validation);
    for (const ObjectId child : readValue(validation, &TSValidationItem::getChildren).value_or(TSIdList())) {
        // The typed lookup sorts the children. One that opens as an answer is finished here
        // whatever its code, and only the others are read as results.
        if (auto answer = lookupForRead<TSAnswer>(child)) {
            const AnswerCode code = answer->getCode();
            answer.release();
            if (answerCodeHasKind(code, AnalysisKind::LinearStatic))
                addLinearStaticRequest(child, subAnswerClass(code));
            continue;
        }
        const auto type = readValue(child, &TSResult::getResultType);
        if (!type)
            continue;
        // The first kind that matches wins, so a result makes at most one request.
        if (resultTypeHasKind(*type, AnalysisKind::LinearStatic))
            addLinearStaticRequest(child, ClassId::Result);
        else if (resultTypeHasKind(*type, AnalysisKind::Thermal))
            addThermalRequest(child, ClassId::Result);
        else if (resultTypeHasKind(*type, AnalysisKind::Modal))
            addModalRequest(child, ClassId::Result);
        else if (resultTypeHasKind(*type, AnalysisKind::Topology))
            addTopologyRequest(child, ClassId::Result);
    }
}

void AnalysisBranch::addLinearStaticRequest(ObjectId id, ClassId memberClass) {
    addRequest(*this, id, memberClass,
               {StepType::LinearStaticSolver, SolverRun::ForTheFirstRequest, StepType::LinearStaticPost});
}

// A further request of its kind needs new results, which the modal post fills and the optimization makes.
void AnalysisBranch::addModalRequest(ObjectId id, ClassId memberClass) {
    addRequest(*this, id, memberClass, {StepType::ModalSolver, SolverRun::ForTheFirstRequest, StepType::ModalPost});
}

// After the first thermal request, a further one only adds its member and marks no step.
void AnalysisBranch::addThermalRequest(ObjectId id, ClassId memberClass) {
    addRequest(*this, id, memberClass, {StepType::ThermalSolver, SolverRun::ForTheFirstRequest, std::nullopt});
}

void AnalysisBranch::addTopologyRequest(ObjectId id, ClassId memberClass) {
    addRequest(*this, id, memberClass, {StepType::TopologySolver, SolverRun::ForEveryRequest, std::nullopt});
}

void AnalysisBranch::addLoad(ObjectId id, ClassId memberClass) {
    changeState(*this, [&](FABranchState& state) {
        state.markToRun(StepType::LoadTransfer);
        state.addMember(id, memberClass);
    });
}

// Marks no step itself. Where the loss of an object must lead to a new run, removeLoad or
// dropLevel is the right path.
void AnalysisBranch::removeObject(ObjectId id) {
    auto current = state();
    if (!current || !current->hasMember(id))
        return;
    // Read access ends before changeState opens the same state for writing, so the edit relies on
    // the id alone.
    current.release();
    changeState(*this, [id](FABranchState& state) { state.removeMember(id); });
}

void AnalysisBranch::removeModel(ObjectId /*model*/) {
    dropLevel(*this, belowModel, kModelSteps);
}

void AnalysisBranch::removeEnvironment(ObjectId /*environment*/) {
    dropLevel(*this, belowEnvironment, kEnvironmentSteps);
}

void AnalysisBranch::removeValidation(ObjectId /*validation*/) {
    dropLevel(*this, belowValidation, kValidationSteps);
}

// Marks the same step as addLoad, because a missing load alters the transfer just as a new one
// does. An id that is not held leaves the state untouched.
void AnalysisBranch::removeLoad(ObjectId id) {
    auto current = state();
    if (!current || !current->hasMember(id))
        return;
    current.release();
    changeState(*this, [id](FABranchState& state) {
        state.removeMember(id);
        state.markToRun(StepType::LoadTransfer);
    });
}

void AnalysisBranch::inheritDrawing(const AnalysisBranch& other) {
    auto source = other.state();
    if (!source)
        return;
    // The unit system comes from the drawing but is stored in the load transfer step, so it has to
    // be carried over separately from the member.
    const std::int32_t unitSystem = source->loadTransfer().drawingUnitSystem;
    const ObjectId drawing = source->memberOfClass(ClassId::Drawing);
    source.release();
    updateStep<LoadTransferStepState>(*this, StepType::LoadTransfer,
                                      [&](LoadTransferStepState& step) { step.drawingUnitSystem = unitSystem; });
    addDrawing(drawing);
}

void AnalysisBranch::inheritProject(const AnalysisBranch& other) {
    addProject(other.project());
}

void AnalysisBranch::inheritModel(const AnalysisBranch& other) {
    addPrototype(other.prototype());
    auto source = other.state();
    if (!source)
        return;
    // The copy is taken whole, before this branch's state is opened for writing.
    const FABranchState& from = *source;
    const MesherStepState mesher = from.mesher();
    const std::uint32_t meshId = from.loadTransfer().meshId;
    // This order must match the targets below: 0 is linear static, 1 modal, 2 thermal, 3 topology.
    // If the two differed, a solver would receive another solver's materials.
    const std::array<const SolverStepState*, 4> sources{&from.linearStaticSolver(), &from.modalSolver(),
                                                        &from.thermalSolver(), &from.topologySolver()};
    // Holds values, not pointers, because what the sources point to belongs to the read state and
    // must not be used after the release.
    std::array<std::array<double, 4>, 4> materials{};
    for (std::size_t index = 0; index < sources.size(); ++index)
        materials[index] = {sources[index]->material1, sources[index]->material2, sources[index]->material3,
                            sources[index]->material4};
    const ObjectId model = from.memberOfClass(ClassId::Model);
    source.release();

    changeState(*this, [&](FABranchState& state) {
        state.mesher() = mesher;
        state.loadTransfer().meshId = meshId;
        const std::array<SolverStepState*, 4> targets{&state.linearStaticSolver(), &state.modalSolver(),
                                                      &state.thermalSolver(), &state.topologySolver()};
        for (std::size_t index = 0; index < targets.size(); ++index) {
            targets[index]->material1 = materials[index][0];
            targets[index]->material2 = materials[index][1];
            targets[index]->material3 = materials[index][2];
            targets[index]->material4 = materials[index][3];
        }
    });
    // Added directly, because addModel would read the prototype from the model again, while this
    // branch has already taken the other branch's.
    addMemberOf(*this, model, ClassId::Model);
}

namespace {

void takeBodyLoads(BodyLoadSolverStepState& target, const BodyLoadSolverStepState& source) {
    target.temperatureSwitch = source.temperatureSwitch;
    target.firstTemperature = source.firstTemperature;
    target.secondTemperature = source.secondTemperature;
    target.vectors = source.vectors;
}

// Leaves out the materials, which inheritModel copies, and the request count, since the requests
// of the other branch are not inherited.
void takeSolver(SolverStepState& target, const SolverStepState& source) {
    target.loadTableId = source.loadTableId;
    target.needsRun = source.needsRun;
}

} // namespace

// The load transfer is taken over with its records, so that a later change of a load is seen here too.
void AnalysisBranch::inheritEnvironment(const AnalysisBranch& other) {
    auto source = other.state();
    if (!source)
        return;
    // A full copy by value, so the loop and the lambda can still read it after the release, while
    // this branch's state is being written.
    const FABranchState from = *source;
    source.release();
    for (const BranchMember& member : from.members())
        if (isLoadOrSupportClass(member.classId))
            addLoad(member.id, member.classId);

    changeState(*this, [&](FABranchState& state) {
        // Must follow the loop, so that the source's step replaces whatever addLoad wrote into
        // this one. It also overwrites the unit system and mesh id inherited earlier; in
        // makeChildBranch these come from the same parent.
        state.loadTransfer() = from.loadTransfer();

        takeSolver(state.linearStaticSolver(), from.linearStaticSolver());
        takeSolver(state.modalSolver(), from.modalSolver());
        takeSolver(state.thermalSolver(), from.thermalSolver());
        takeSolver(state.topologySolver(), from.topologySolver());
        takeBodyLoads(state.linearStaticSolver(), from.linearStaticSolver());
        takeBodyLoads(state.topologySolver(), from.topologySolver());

        // The posts must still run for this branch's own validation.
        state.linearStaticPost().solutionStamp = from.linearStaticPost().solutionStamp;
        state.thermalPost().solutionStamp = from.thermalPost().solutionStamp;
        state.modalPost().modeStamp = from.modalPost().modeStamp;

        MeshRefinerStepState& refiner = state.refiner();
        refiner.solutionStamp = from.refiner().solutionStamp;
        refiner.watchSolution = from.refiner().watchSolution;
        refiner.needsRun = from.refiner().needsRun;
    });
    // Going through addEnvironment instead would read the loads again and mark LoadTransfer to
    // run, undoing the state just taken over.
    addMemberOf(*this, from.memberOfClass(ClassId::Environment), ClassId::Environment);
}

} // namespace tessara::validation
