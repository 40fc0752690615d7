/*
 * Searches the list of branches, walks it and changes its contents. findBranch and the mark
 * functions come down to holds(), which matches an id against the part of a branch that the class
 * selects. The marks go through forEachHolding, which collects the state ids of the matching
 * branches and then looks each one up again before acting on it. The list owns its handles: clear
 * and rebuildFromGroup drop them without calling destroy, while prune also destroys the branch it
 * takes out.
 */
#include "services/validation/branch_list.h"

#include "interfaces/answers.h"
#include "interfaces/hierarchy.h"
#include "interfaces/loads.h"
#include "interfaces/result.h"
#include "services/validation/branch_inputs.h"

#include <algorithm>

namespace tessara::validation {

ObjectId loadOwner(ObjectId load, ClassId classId) {
    if (!isLoadOrSupportClass(classId))
        return 0;
    // A load that cannot be read also gives 0, so a caller cannot tell it from an object of
    // another class.
    return readValue(load, &TSBoundaryCondition::getOwner).value_or(0);
}

namespace {

/// The member by which a branch is matched to an object of a level of the hierarchy; null for other classes.
ObjectId (AnalysisBranch::*levelAccessor(ClassId classId))() const {
    switch (classId) {
    case ClassId::Drawing:
        return &AnalysisBranch::drawing;
    case ClassId::Project:
        return &AnalysisBranch::project;
    case ClassId::Model:
        return &AnalysisBranch::model;
    case ClassId::Environment:
        return &AnalysisBranch::environment;
    case ClassId::Validation:
        return &AnalysisBranch::validation;
    case ClassId::Prototype:
        return &AnalysisBranch::prototype;
    default:
        return nullptr;
    }
}

// The class decides where the id is looked for: the levels of the hierarchy compare one member,
// while answers, results, loads and supports are searched for inside the branch. A class that fits
// none of these never matches.
bool holds(const AnalysisBranch& branch, ObjectId id, ClassId classId) {
    if (const auto accessor = levelAccessor(classId))
        return id != 0 && (branch.*accessor)() == id;
    if (classId == ClassId::Answer)
        return branch.holdsAnswer(id);
    if (classId == ClassId::Result)
        return branch.holdsResult(id);
    if (isLoadClass(classId))
        return branch.holdsLoad(id);
    if (isSupportClass(classId))
        return branch.holdsSupport(id);
    return false;
}

/// The object's parent in the hierarchy, with the parent's class.
std::optional<BranchMember> parentOf(ObjectId id, ClassId classId) {
    // Stays empty both for a class without a parent here and for an object that cannot be read, so
    // the two cases look the same to the caller. A parent id of 0 is passed on, and holds() then
    // rejects it.
    std::optional<ObjectId> parent;
    ClassId parentClass = ClassId::None;
    switch (classId) {
    case ClassId::Project:
        parent = readValue(id, &TSProject::getDrawing);
        parentClass = ClassId::Drawing;
        break;
    case ClassId::Model:
        parent = readValue(id, &TSModel::getProject);
        parentClass = ClassId::Project;
        break;
    case ClassId::Environment:
        parent = readValue(id, &TSEnvironment::getModel);
        parentClass = ClassId::Model;
        break;
    case ClassId::Validation:
        parent = readValue(id, &TSValidationItem::getEnvironment);
        parentClass = ClassId::Environment;
        break;
    default:
        break;
    }
    if (!parent)
        return std::nullopt;
    return BranchMember{*parent, parentClass};
}

} // namespace

AnalysisBranch* BranchList::findBranch(ObjectId id, ClassId classId) const {
    const auto found = std::ranges::find_if(branches_, [&](const auto& branch) { return holds(*branch, id, classId); });
    return found == branches_.end() ? nullptr : found->get();
}

AnalysisBranch* BranchList::findParentBranch(ObjectId id, ClassId classId) const {
    const std::optional<BranchMember> parent = parentOf(id, classId);
    return parent ? findBranch(parent->id, parent->classId) : nullptr;
}

int BranchList::countBranches(ObjectId id, ClassId classId) const {
    const auto accessor = levelAccessor(classId);
    // levelAccessor also knows prototypes, so they have to be excluded here by name.
    if (!accessor || classId == ClassId::Prototype)
        return 0;
    return static_cast<int>(
        std::ranges::count_if(branches_, [&](const auto& branch) { return ((*branch).*accessor)() == id; }));
}

AnalysisBranch* BranchList::findBranchByValidation(ObjectId validation) const {
    return findBranch(validation, ClassId::Validation);
}

// Gives ids instead of pointers because an id stays usable after its branch is pruned, while a
// pointer to the branch would dangle.
std::vector<ObjectId> BranchList::statesWhere(const std::function<bool(const AnalysisBranch&)>& test) const {
    std::vector<ObjectId> states;
    for (const auto& branch : branches_)
        if (test(*branch))
            states.push_back(branch->stateId());
    return states;
}

AnalysisBranch* BranchList::branchOfState(ObjectId stateId) const {
    const auto found =
        std::ranges::find_if(branches_, [stateId](const auto& branch) { return branch->stateId() == stateId; });
    return found == branches_.end() ? nullptr : found->get();
}

void BranchList::forEachWhere(const std::function<bool(const AnalysisBranch&)>& test,
                              const std::function<void(AnalysisBranch&)>& action) {
    // The test runs once, before the first action. With states 7, 8 and 9 collected, an action on
    // 7 that prunes 8 makes the lookup of 8 give null, and the walk goes on with 9. Branches
    // appended meanwhile are not visited, and a branch that no longer passes the test still gets
    // the action.
    for (const ObjectId stateId : statesWhere(test))
        if (AnalysisBranch* branch = branchOfState(stateId))
            action(*branch);
}

void BranchList::forEachHolding(ObjectId id, ClassId classId, const std::function<void(AnalysisBranch&)>& action) {
    forEachWhere([&](const AnalysisBranch& branch) { return holds(branch, id, classId); }, action);
}

AnalysisBranch* BranchList::append(std::unique_ptr<AnalysisBranch> branch) {
    // The searches dereference every element unchecked, so a null must never enter the list.
    if (!branch)
        return nullptr;
    branches_.push_back(std::move(branch));
    // The pointer stays valid when the vector grows, since only the owning pointers move, not the
    // branches. It ends with prune, clear or rebuildFromGroup.
    return branches_.back().get();
}

void BranchList::prune(ObjectId stateId) {
    const auto found =
        std::ranges::find_if(branches_, [stateId](const auto& branch) { return branch->stateId() == stateId; });
    if (found == branches_.end())
        return;
    // Ownership moves to a local first, because erasing the element would otherwise delete the
    // branch before destroy() could run on it. During destroy() the list no longer contains the
    // branch, and the handle itself is deleted on return.
    std::unique_ptr<AnalysisBranch> branch = std::move(*found);
    branches_.erase(found);
    branch->destroy();
}

void BranchList::recheck(ObjectId id, ClassId classId) {
    if (classId == ClassId::Environment)
        environmentChanged(id);
    else if (classId == ClassId::Prototype)
        prototypeChanged(id);
}

void BranchList::setRefinerWatchFor(ObjectId id, ClassId classId) {
    // Other classes are ignored, even those that a branch can hold.
    if (classId == ClassId::Model || classId == ClassId::Environment)
        forEachHolding(id, classId, [](AnalysisBranch& branch) { branch.setRefinerWatch(); });
}

void BranchList::rebuildFromGroup() {
    // Clearing comes before the checks, so the list ends up empty when there is no database or no
    // group.
    branches_.clear();
    TSDatabase* database = currentDatabase();
    TSIdList group;
    if (!database || !database->getGroup(kBranchStateGroup, group))
        return;
    // The list takes the order of the group, which findBranch depends on when several branches
    // match. An id for which attach gives null is skipped by append.
    for (const ObjectId id : group)
        append(AnalysisBranch::attach(id));
}

void BranchList::clear() {
    branches_.clear();
    // clear() keeps the capacity of the vector; this asks for that memory to be released as well.
    branches_.shrink_to_fit();
}

void BranchList::markMesherDoneForModel(ObjectId model) {
    forEachHolding(model, ClassId::Model, [](AnalysisBranch& branch) { branch.markMesherDone(); });
}

void BranchList::markRefinerDoneForEnvironment(ObjectId environment, bool lastPass) {
    forEachHolding(environment, ClassId::Environment,
                   [lastPass](AnalysisBranch& branch) { branch.markRefinerDone(lastPass); });
}

void BranchList::markLoadTransferDoneForEnvironment(ObjectId environment) {
    forEachHolding(environment, ClassId::Environment, [](AnalysisBranch& branch) { branch.markLoadTransferDone(); });
}

void BranchList::markLinearStaticSolverDoneForEnvironment(ObjectId environment) {
    forEachHolding(environment, ClassId::Environment,
                   [](AnalysisBranch& branch) { branch.markLinearStaticSolverDone(); });
}

void BranchList::markModalSolverDoneForEnvironment(ObjectId environment) {
    forEachHolding(environment, ClassId::Environment, [](AnalysisBranch& branch) { branch.markModalSolverDone(); });
}

void BranchList::markThermalSolverDoneForEnvironment(ObjectId environment) {
    forEachHolding(environment, ClassId::Environment, [](AnalysisBranch& branch) { branch.markThermalSolverDone(); });
}

void BranchList::markTopologySolverDoneForEnvironment(ObjectId environment) {
    forEachHolding(environment, ClassId::Environment, [](AnalysisBranch& branch) { branch.markTopologySolverDone(); });
}

void BranchList::markTopologySolverDoneForValidation(ObjectId validation) {
    forEachHolding(validation, ClassId::Validation, [](AnalysisBranch& branch) { branch.markTopologySolverDone(); });
}

void BranchList::markLinearStaticPostDoneForValidation(ObjectId validation) {
    forEachHolding(validation, ClassId::Validation, [](AnalysisBranch& branch) { branch.markLinearStaticPostDone(); });
}

void BranchList::markModalPostDoneForValidation(ObjectId validation) {
    forEachHolding(validation, ClassId::Validation, [](AnalysisBranch& branch) { branch.markModalPostDone(); });
}

void BranchList::markThermalPostDoneForValidation(ObjectId validation) {
    forEachHolding(validation, ClassId::Validation, [](AnalysisBranch& branch) { branch.markThermalPostDone(); });
}

void BranchList::markTopologyPostDoneForValidation(ObjectId validation) {
    forEachHolding(validation, ClassId::Validation, [](AnalysisBranch& branch) { branch.markTopologyPostDone(); });
}

bool mesherNeedsRunFor(const BranchList* list, ObjectId id, ClassId classId) {
    // When several branches hold the object, only the first in list order decides.
    const AnalysisBranch* branch = list ? list->findBranch(id, classId) : nullptr;
    return !branch || branch->mesherNeedsRun();
}

} // namespace tessara::validation
