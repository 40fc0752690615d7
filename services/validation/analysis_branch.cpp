/*
 * Answers what an analysis branch contains, which of its steps are due and which of them have the
 * inputs to run. An AnalysisBranch holds only the id of a state object in the database, and its
 * queries look that state up anew, so answers follow the database. The needs-run queries read
 * flags from the state, while the can-run queries follow member ids to the prototype, model and
 * environment. branchStatus combines both into the next action.
 */
#include "services/validation/analysis_branch.h"

#include "interfaces/hierarchy.h"
#include "interfaces/loads.h"
#include "interfaces/result.h"
#include "services/validation/branch_inputs.h"
#include "services/validation/mesh_links.h"
#include "services/validation/withdrawn_analysis.h"

#include <algorithm>

namespace tessara::validation {
namespace {

/// The kind for which a member counts as a request; nothing for a member that asks for no analysis.
std::optional<AnalysisKind> requestKindOf(const BranchMember& member) {
    // These classes are requests by themselves, so the class id settles the kind and no object
    // needs to be read.
    if (isSubAnswerClass(member.classId))
        return AnalysisKind::LinearStatic;
    if (member.classId != ClassId::Result)
        return std::nullopt;
    const auto type = readValue(member.id, &TSResult::getResultType);
    // The first matching kind wins, so a result counts for one kind at most. Thermal is not tried
    // because no result type has that kind; countRequests therefore gives 0 for it.
    for (const AnalysisKind kind : {AnalysisKind::LinearStatic, AnalysisKind::Modal, AnalysisKind::Topology})
        if (type && resultTypeHasKind(*type, kind))
            return kind;
    return std::nullopt;
}

// Needs a current database, which create and destroy check before calling.
TSIdList readGroup() {
    TSIdList ids;
    currentDatabase()->getGroup(kBranchStateGroup, ids);
    return ids;
}

} // namespace

bool resultTypeHasKind(ResultType type, AnalysisKind kind) {
    switch (kind) {
    case AnalysisKind::LinearStatic:
        return isLinearStaticResult(type);
    case AnalysisKind::Modal:
        return type == ResultType::FrequencyMode;
    case AnalysisKind::Topology:
        return type == ResultType::Topology;
    case AnalysisKind::Thermal:
        return false;
    }
    return false;
}

bool answerCodeHasKind(AnswerCode code, AnalysisKind kind) {
    return kind == AnalysisKind::LinearStatic && subAnswerClass(code) != ClassId::None;
}

bool answerClassHasKind(ClassId memberClass, AnalysisKind kind) {
    return kind == AnalysisKind::LinearStatic && isSubAnswerClass(memberClass);
}

// The state must be in the database before it can be listed, as the group stores its id. When
// adding fails with id 0, the group is left as it was.
std::unique_ptr<AnalysisBranch> AnalysisBranch::create() {
    TSDatabase* database = currentDatabase();
    if (!database)
        return nullptr;
    const ObjectId id = addObject(createObject<FABranchState>(ClassId::BranchState));
    if (id == 0)
        return nullptr;
    TSIdList group = readGroup();
    group.addUnique(id);
    database->setGroup(kBranchStateGroup, group);
    return std::make_unique<AnalysisBranch>(id);
}

// Marks the four post steps to run, within one transaction, so an attached branch has them due
// again. The branch is returned even if its state could not be opened.
std::unique_ptr<AnalysisBranch> AnalysisBranch::attach(ObjectId stateId) {
    auto branch = std::make_unique<AnalysisBranch>(stateId);
    const Transaction transaction;
    if (const auto state = branch->stateForWrite())
        for (const StepType post :
             {StepType::LinearStaticPost, StepType::ModalPost, StepType::ThermalPost, StepType::TopologyPost})
            state->markToRun(post);
    return branch;
}

void AnalysisBranch::destroy() {
    TSDatabase* database = currentDatabase();
    if (!database)
        return;
    // The id leaves the group before the object is removed, so the group does not list a state
    // that is already gone.
    TSIdList group = readGroup();
    group.remove(stateId_);
    database->setGroup(kBranchStateGroup, group);
    database->remove(stateId_);
}

Lookup<FABranchState> AnalysisBranch::state() const {
    return lookupForRead<FABranchState>(stateId_);
}

Lookup<FABranchState> AnalysisBranch::stateForWrite() const {
    return lookupForWrite<FABranchState>(stateId_);
}

// When the state cannot be opened the target keeps its previous content, so the caller should fill
// in defaults beforehand.
void AnalysisBranch::copyStep(StepType type, TSStepState& target) const {
    if (const auto current = state())
        current->copyStepOut(type, target);
}

namespace {

// Gives 0 when the state cannot be opened, which the callers treat like a member that is not
// there.
ObjectId memberOf(const AnalysisBranch& branch, ClassId classId) {
    const auto state = branch.state();
    return state ? state->memberOfClass(classId) : 0;
}

ClassId classOf(const AnalysisBranch& branch, ObjectId id) {
    const auto state = branch.state();
    return state ? state->classOfMember(id) : ClassId::None;
}

// A state that cannot be opened has no step due, so branchStatus reports such a branch as up to
// date.
bool needsRun(const AnalysisBranch& branch, StepType type) {
    const auto state = branch.state();
    return state && state->needsRun(type) == kMustRun;
}

} // namespace

ObjectId AnalysisBranch::drawing() const {
    return memberOf(*this, ClassId::Drawing);
}

ObjectId AnalysisBranch::project() const {
    return memberOf(*this, ClassId::Project);
}

ObjectId AnalysisBranch::model() const {
    return memberOf(*this, ClassId::Model);
}

ObjectId AnalysisBranch::environment() const {
    return memberOf(*this, ClassId::Environment);
}

ObjectId AnalysisBranch::validation() const {
    return memberOf(*this, ClassId::Validation);
}

ObjectId AnalysisBranch::prototype() const {
    return memberOf(*this, ClassId::Prototype);
}

// The material is not looked up among the members but read from the prototype; 0 stands for a
// missing prototype as well as for an unreadable material.
ObjectId AnalysisBranch::material() const {
    return readValue(prototype(), &TSPrototype::getMaterial).value_or(0);
}

int AnalysisBranch::countRequests(AnalysisKind kind) const {
    // The members are copied so that the copy outlives the lookup, which ends with the if
    // statement.
    TaskVector<BranchMember> members;
    if (const auto current = state())
        members = current->members();
    // The results are read with the state released.
    return static_cast<int>(
        std::ranges::count_if(members, [kind](const BranchMember& member) { return requestKindOf(member) == kind; }));
}

int AnalysisBranch::countSupports() const {
    const auto current = state();
    if (!current)
        return 0;
    // Class ids alone decide here and no other object is read, so the state can stay open during
    // the count.
    return static_cast<int>(std::ranges::count_if(
        current->members(), [](const BranchMember& member) { return isSupportClass(member.classId); }));
}

bool AnalysisBranch::holdsLoad(ObjectId id) const {
    return isLoadClass(classOf(*this, id));
}

bool AnalysisBranch::holdsSupport(ObjectId id) const {
    return isSupportClass(classOf(*this, id));
}

bool AnalysisBranch::holdsResult(ObjectId id) const {
    return classOf(*this, id) == ClassId::Result;
}

bool AnalysisBranch::holdsAnswer(ObjectId id) const {
    return isSubAnswerClass(classOf(*this, id));
}

bool AnalysisBranch::mesherNeedsRun() const {
    return needsRun(*this, StepType::Mesher);
}

bool AnalysisBranch::refinerNeedsRun() const {
    return needsRun(*this, StepType::MeshRefiner);
}

bool AnalysisBranch::loadTransferNeedsRun() const {
    return needsRun(*this, StepType::LoadTransfer);
}

bool AnalysisBranch::linearStaticSolverNeedsRun() const {
    return needsRun(*this, StepType::LinearStaticSolver);
}

bool AnalysisBranch::modalSolverNeedsRun() const {
    return needsRun(*this, StepType::ModalSolver);
}

bool AnalysisBranch::topologySolverNeedsRun() const {
    return needsRun(*this, StepType::TopologySolver);
}

bool AnalysisBranch::linearStaticPostNeedsRun() const {
    return needsRun(*this, StepType::LinearStaticPost);
}

bool AnalysisBranch::modalPostNeedsRun() const {
    return needsRun(*this, StepType::ModalPost);
}

bool AnalysisBranch::topologyPostNeedsRun() const {
    return needsRun(*this, StepType::TopologyPost);
}

bool AnalysisBranch::canRunMesher() const {
    const auto part = readValue(prototype(), &TSPrototype::getPartReference);
    return part && part->value != 0;
}

// Refinement needs a mesh to refine and a solution to judge it by, so it can only follow a
// completed solve. An unreadable flag counts as not set.
bool AnalysisBranch::canRunRefiner() const {
    return readValue(model(), &TSModel::getMeshFlag).value_or(false) && prototypeMeshOf(prototype()) != 0 &&
           readValue(environment(), &TSEnvironment::getSolution).value_or(0) != 0;
}

// At least one support is required, but loads are not: a branch without loads still qualifies.
bool AnalysisBranch::canRunLoadTransfer() const {
    return countSupports() > 0 && linkedMeshOf(environment()) != 0;
}

namespace {

// The load table is read from the environment, so a solver has to wait until one is there, even if
// its request and material are already in place.
bool canRunSolver(const AnalysisBranch& branch, AnalysisKind kind) {
    return branch.countRequests(kind) > 0 && branch.material() != 0 &&
           readValue(branch.environment(), &TSEnvironment::getLoadTable).value_or(0) != 0;
}

bool canRunPost(const AnalysisBranch& branch, AnalysisKind kind) {
    return branch.countRequests(kind) > 0 &&
           readValue(branch.environment(), &TSEnvironment::getSolution).value_or(0) != 0;
}

} // namespace

bool AnalysisBranch::canRunLinearStaticSolver() const {
    return canRunSolver(*this, AnalysisKind::LinearStatic);
}

bool AnalysisBranch::canRunModalSolver() const {
    return canRunSolver(*this, AnalysisKind::Modal);
}

bool AnalysisBranch::canRunThermalSolver() const {
    return canRunSolver(*this, AnalysisKind::Thermal);
}

bool AnalysisBranch::canRunTopologySolver() const {
    return canRunSolver(*this, AnalysisKind::Topology);
}

bool AnalysisBranch::canRunLinearStaticPost() const {
    return canRunPost(*this, AnalysisKind::LinearStatic);
}

bool AnalysisBranch::canRunThermalPost() const {
    return canRunPost(*this, AnalysisKind::Thermal);
}

bool AnalysisBranch::canRunTopologyPost() const {
    return canRunPost(*this, AnalysisKind::Topology);
}

// Stricter than canRunPost: the solution entry must also list modes, since a solution without any
// leaves nothing for this step to process.
bool AnalysisBranch::canRunModalPost() const {
    if (countRequests(AnalysisKind::Modal) == 0)
        return false;
    const auto entry = readValue(environment(), &TSEnvironment::getSolutionEntry);
    return entry && entry->solution != 0 && !entry->modes.empty();
}

// Tests the steps in the order they feed each other, and the first one that is both due and able
// to run decides. With the mesher and a post step both ready, the answer is MesherDue. A due step
// that lacks its inputs does not block the later tests: without a part reference the mesher is
// passed over and a solve can still be reported. The refiner has no influence on the status.
BranchStatus AnalysisBranch::branchStatus() const {
    if (mesherNeedsRun() && canRunMesher())
        return BranchStatus::MesherDue;
    if (loadTransferNeedsRun() && canRunLoadTransfer())
        return BranchStatus::SolveDue;
    // A load table or solution of loads that can no longer be transferred is due to be withdrawn.
    if (loadTransferNeedsRun() && holdsAnalysisOutputs(environment()))
        return BranchStatus::SolveDue;
    // One ready solver is enough, whatever its kind. The thermal term cannot hold, because
    // canRunThermalSolver needs a request and no member counts as a thermal one.
    if ((linearStaticSolverNeedsRun() && canRunLinearStaticSolver()) ||
        (modalSolverNeedsRun() && canRunModalSolver()) || (thermalNeedsRun() && canRunThermalSolver()) ||
        (topologySolverNeedsRun() && canRunTopologySolver()))
        return BranchStatus::SolveDue;
    // Reached only when no solve is due, so the post steps are not announced while a solver is
    // still ready to replace the solution they would read.
    if ((linearStaticPostNeedsRun() && canRunLinearStaticPost()) || (modalPostNeedsRun() && canRunModalPost()) ||
        (thermalNeedsRun() && canRunThermalPost()) || (topologyPostNeedsRun() && canRunTopologyPost()))
        return BranchStatus::PostDue;
    return BranchStatus::UpToDate;
}

} // namespace tessara::validation
