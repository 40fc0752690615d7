/*
 * Keeps the list of analysis branches in step with events on objects and parts. The two handlers
 * at the end receive the events and pass them, under guarded, to BranchList methods that find the
 * branches concerned and edit them. Additions work downwards: an object joins its parent's branch
 * or starts a new one, and then its children follow in the same way. Removals shorten the branches
 * that hold the object or prune them. An object that has moved to another parent is removed and
 * added again, which rebuilds the path below it.
 */
#include "interfaces/answers.h"
#include "interfaces/events.h"
#include "interfaces/hierarchy.h"
#include "interfaces/loads.h"
#include "interfaces/result.h"
#include "interfaces/trace.h"
#include "services/validation/branch_inputs.h"
#include "services/validation/branch_list.h"
#include "services/validation/view_base_table.h"

#include <exception>

namespace tessara::validation {
namespace {

/// The level above each level of the hierarchy, by which a new branch finds the branch that it continues.
ClassId levelAbove(ClassId level) {
    switch (level) {
    case ClassId::Project:
        return ClassId::Drawing;
    case ClassId::Model:
        return ClassId::Project;
    case ClassId::Environment:
        return ClassId::Model;
    case ClassId::Validation:
        return ClassId::Environment;
    default:
        return ClassId::None;
    }
}

// Gives 0 for a class that is not a level, such as the None that levelAbove returns, just as for a
// level the branch does not hold. Callers read 0 as an empty place.
ObjectId memberAtLevel(const AnalysisBranch& branch, ClassId level) {
    switch (level) {
    case ClassId::Drawing:
        return branch.drawing();
    case ClassId::Project:
        return branch.project();
    case ClassId::Model:
        return branch.model();
    case ClassId::Environment:
        return branch.environment();
    case ClassId::Validation:
        return branch.validation();
    default:
        return 0;
    }
}

/// The request that a result of this type makes, if any.
void addResultRequest(AnalysisBranch& branch, ObjectId result, ResultType type) {
    // The kinds are tried in turn and the first match decides, so a result joins through one
    // request method at most. A type of none of these kinds adds nothing.
    if (resultTypeHasKind(type, AnalysisKind::LinearStatic))
        branch.addLinearStaticRequest(result, ClassId::Result);
    else if (resultTypeHasKind(type, AnalysisKind::Modal))
        branch.addModalRequest(result, ClassId::Result);
    else if (resultTypeHasKind(type, AnalysisKind::Topology))
        branch.addTopologyRequest(result, ClassId::Result);
    else if (resultTypeHasKind(type, AnalysisKind::Thermal))
        branch.addThermalRequest(result, ClassId::Result);
}

} // namespace

// Copies the levels above the new one and leaves the new level empty for the caller to fill. For a
// model, the child takes the drawing and the project; for a validation, it takes the drawing,
// project, model and environment. Without a parent the new branch stays blank.
AnalysisBranch* BranchList::makeChildBranch(const AnalysisBranch* parent, ClassId level) {
    AnalysisBranch* branch = append(AnalysisBranch::create());
    if (!branch || !parent)
        return branch;
    branch->inheritDrawing(*parent);
    if (level != ClassId::Project)
        branch->inheritProject(*parent);
    // inheritModel must come before inheritEnvironment, which replaces the whole load transfer
    // step, including the mesh id set here.
    if (level == ClassId::Environment || level == ClassId::Validation)
        branch->inheritModel(*parent);
    if (level == ClassId::Validation)
        branch->inheritEnvironment(*parent);
    return branch;
}

AnalysisBranch* BranchList::branchForNewLevel(ObjectId id, ClassId classId) {
    AnalysisBranch* parent = findParentBranch(id, classId);
    // A parent whose place at this level is still free is extended, not copied. The first model of
    // a project thus lands in the project's own branch, while a second model finds the place taken
    // and gets a child branch.
    if (parent && memberAtLevel(*parent, classId) == 0)
        return parent;
    return makeChildBranch(parent, classId);
}

void BranchList::drawingAdded(ObjectId drawing) {
    const auto projects = readValue(drawing, &TSDrawing::getProjects);
    if (!projects)
        return;
    // A drawing has no level above it to continue, so it gets a branch of its own. This has to
    // exist before the loop, because projectAdded looks for a parent branch to join.
    if (AnalysisBranch* branch = append(AnalysisBranch::create()))
        branch->addDrawing(drawing);
    for (const ObjectId project : *projects)
        projectAdded(project);
}

void BranchList::projectAdded(ObjectId project) {
    // The children are read before any branch is touched. If the project cannot be read, nothing
    // is added, neither the project nor what lies below it.
    const auto models = readValue(project, &TSProject::getModels);
    if (!models)
        return;
    if (AnalysisBranch* branch = branchForNewLevel(project, ClassId::Project))
        branch->addProject(project);
    for (const ObjectId model : *models)
        modelAdded(model);
}

void BranchList::modelAdded(ObjectId model) {
    const auto environments = readValue(model, &TSModel::getEnvironments);
    if (!environments)
        return;
    if (AnalysisBranch* branch = branchForNewLevel(model, ClassId::Model))
        branch->addModel(model);
    // Runs after the model has joined, so that the first environment can extend the model's branch
    // and later ones can inherit from it.
    for (const ObjectId environment : *environments)
        environmentAdded(environment);
}

void BranchList::environmentAdded(ObjectId environment) {
    const auto validations = readValue(environment, &TSEnvironment::getValidations);
    if (!validations)
        return;
    if (AnalysisBranch* branch = branchForNewLevel(environment, ClassId::Environment))
        branch->addEnvironment(environment);
    for (const ObjectId validation : *validations)
        validationAdded(validation);
}

void BranchList::validationAdded(ObjectId validation) {
    // There is no loop over children as on the levels above: addValidation reads the answers and
    // results itself.
    if (!lookupForRead<TSValidationItem>(validation))
        return;
    if (AnalysisBranch* branch = branchForNewLevel(validation, ClassId::Validation))
        branch->addValidation(validation);
}

// A prototype that replaces another may bring a part or a mesh of its own.
void BranchList::prototypeAdded(ObjectId prototype) {
    const auto model = readValue(prototype, &TSPrototype::getModel);
    if (!model || *model == 0)
        return;
    // Several branches can share one model, one for each validation for example, so the new
    // prototype goes to all that hold it. A model that is in no branch yet is skipped; addModel
    // brings its prototype along later.
    forEachHolding(*model, ClassId::Model, [prototype](AnalysisBranch& branch) {
        branch.addPrototype(prototype);
        branch.checkPrototype();
    });
}

void BranchList::resultAdded(ObjectId result) {
    const auto owner = readValue(result, &TSResult::getParent);
    const auto type = readValue(result, &TSResult::getResultType);
    if (!owner || !type)
        return;
    // One branch is enough here, as a validation is the lowest level and no further branch
    // continues from it.
    if (AnalysisBranch* branch = findBranch(*owner, ClassId::Validation))
        addResultRequest(*branch, result, *type);
}

void BranchList::answerAdded(ObjectId answer) {
    const auto owner = readValue(answer, &TSAnswer::getOwner);
    const auto code = readValue(answer, &TSAnswer::getCode);
    if (!owner || !code)
        return;
    // Only answers to linear static requests join a branch. They are stored under the class
    // derived from their code, not under the general answer class.
    if (AnalysisBranch* branch = findBranch(*owner, ClassId::Validation);
        branch && answerCodeHasKind(*code, AnalysisKind::LinearStatic))
        branch->addLinearStaticRequest(answer, subAnswerClass(*code));
}

void BranchList::loadAdded(ObjectId load, ClassId classId) {
    // An owner of 0 means that the load belongs to no environment, and nothing is changed.
    // Otherwise each branch of that environment receives the load, since each keeps its own list
    // of members.
    if (const ObjectId owner = loadOwner(load, classId))
        forEachHolding(owner, ClassId::Environment, [&](AnalysisBranch& branch) { branch.addLoad(load, classId); });
}

void BranchList::supportAdded(ObjectId support, ClassId classId) {
    loadAdded(support, classId);
}

// Takes an object and all levels below it out of the branches that hold it, then decides for each
// branch whether the shortened path is still wanted.
void BranchList::removeLevel(ObjectId id, ClassId classId) {
    const ClassId parentClass = levelAbove(classId);
    // State ids are collected instead of branch pointers, because pruning changes the list during
    // the loop. Each id is looked up again on its turn and skipped if its branch has gone.
    const std::vector<ObjectId> states =
        statesWhere([&](const AnalysisBranch& branch) { return memberAtLevel(branch, classId) == id; });
    // Going backwards lets the foremost branch survive. If a project has one model in three
    // branches, removing the model meets counts of 3, 2 and 1: the last two branches are pruned
    // and the first remains with the drawing and the project.
    for (auto each = states.rbegin(); each != states.rend(); ++each) {
        const ObjectId stateId = *each;
        AnalysisBranch* branch = branchOfState(stateId);
        if (!branch)
            continue;
        const ObjectId parent = memberAtLevel(*branch, parentClass);
        switch (classId) {
        case ClassId::Project:
            // The project is removed by id because belowModel does not cover it. The removeModel
            // call then clears everything beneath, even when the branch holds no model.
            branch->removeObject(id);
            branch->removeModel(branch->model());
            break;
        case ClassId::Model:
            branch->removeModel(id);
            break;
        case ClassId::Environment:
            branch->removeEnvironment(id);
            break;
        // Stands for the validation, the one remaining level that callers pass.
        default:
            branch->removeValidation(id);
            break;
        }
        // The shorter path stands only while no other branch continues it.
        if (parent == 0 || countBranches(parent, parentClass) > 1)
            prune(stateId);
    }
}

void BranchList::drawingRemoved(ObjectId drawing) {
    const std::vector<ObjectId> states =
        statesWhere([drawing](const AnalysisBranch& branch) { return branch.drawing() == drawing; });
    // Nothing lies above a drawing, so no shorter path can remain and all its branches are pruned.
    for (auto each = states.rbegin(); each != states.rend(); ++each)
        prune(*each);
}

void BranchList::projectRemoved(ObjectId project) {
    removeLevel(project, ClassId::Project);
}

void BranchList::modelRemoved(ObjectId model) {
    removeLevel(model, ClassId::Model);
}

void BranchList::environmentRemoved(ObjectId environment) {
    removeLevel(environment, ClassId::Environment);
}

void BranchList::validationRemoved(ObjectId validation) {
    removeLevel(validation, ClassId::Validation);
}

void BranchList::prototypeRemoved(ObjectId prototype) {
    // The model stays in the branch without a prototype, until prototypeAdded supplies another or
    // the model goes too.
    forEachHolding(prototype, ClassId::Prototype,
                   [prototype](AnalysisBranch& branch) { branch.removeObject(prototype); });
}

void BranchList::resultRemoved(ObjectId result) {
    forEachHolding(result, ClassId::Result, [result](AnalysisBranch& branch) { branch.removeObject(result); });
}

void BranchList::answerRemoved(ObjectId answer) {
    forEachHolding(answer, ClassId::Answer, [answer](AnalysisBranch& branch) { branch.removeObject(answer); });
}

void BranchList::loadRemoved(ObjectId load) {
    // Uses removeLoad, not removeObject, so that the load transfer is also marked to run.
    forEachWhere([load](const AnalysisBranch& branch) { return branch.holdsLoad(load); },
                 [load](AnalysisBranch& branch) { branch.removeLoad(load); });
}

void BranchList::supportRemoved(ObjectId support) {
    forEachWhere([support](const AnalysisBranch& branch) { return branch.holdsSupport(support); },
                 [support](AnalysisBranch& branch) { branch.removeLoad(support); });
}

void BranchList::drawingChanged(ObjectId drawing) {
    forEachHolding(drawing, ClassId::Drawing, [](AnalysisBranch& branch) { branch.checkDrawing(); });
}

void BranchList::projectChanged(ObjectId project) {
    const AnalysisBranch* branch = findBranch(project, ClassId::Project);
    const auto drawing = readValue(project, &TSProject::getDrawing);
    // Only a move to another drawing matters here. The branch pointer must not be used after
    // projectRemoved, which may prune that branch.
    if (branch && drawing && branch->drawing() != *drawing) {
        projectRemoved(project);
        projectAdded(project);
    }
}

void BranchList::modelChanged(ObjectId model) {
    const AnalysisBranch* branch = findBranch(model, ClassId::Model);
    const auto project = readValue(model, &TSModel::getProject);
    if (!branch || !project)
        return;
    // The first branch found speaks for all, since the branches of a model share its project.
    // After a move, modelAdded walks the environments below, so the whole subtree is built again
    // under the new project.
    if (branch->project() != *project) {
        modelRemoved(model);
        modelAdded(model);
    } else {
        forEachHolding(model, ClassId::Model, [](AnalysisBranch& each) { each.checkModel(); });
    }
}

void BranchList::prototypeChanged(ObjectId prototype) {
    forEachHolding(prototype, ClassId::Prototype, [](AnalysisBranch& branch) { branch.checkPrototype(); });
}

void BranchList::environmentChanged(ObjectId environment) {
    const AnalysisBranch* branch = findBranch(environment, ClassId::Environment);
    const auto model = readValue(environment, &TSEnvironment::getModel);
    if (!branch || !model)
        return;
    if (branch->model() != *model) {
        environmentRemoved(environment);
        environmentAdded(environment);
    } else {
        forEachHolding(environment, ClassId::Environment, [](AnalysisBranch& each) { each.checkEnvironment(); });
    }
}

void BranchList::validationChanged(ObjectId validation) {
    const AnalysisBranch* branch = findBranch(validation, ClassId::Validation);
    const auto environment = readValue(validation, &TSValidationItem::getEnvironment);
    // Unlike a model or an environment, a validation that stays under its parent needs no further
    // check.
    if (branch && environment && branch->environment() != *environment) {
        validationRemoved(validation);
        validationAdded(validation);
    }
}

void BranchList::loadChanged(ObjectId load, ClassId classId) {
    const ObjectId owner = loadOwner(load, classId);
    const AnalysisBranch* branch = findBranch(load, classId);
    if (!branch)
        return;
    // An owner of 0 also differs from the branch's environment. The load is then removed and
    // loadAdded does nothing, so a load that has left its environment drops out.
    if (branch->environment() != owner) {
        loadRemoved(load);
        loadAdded(load, classId);
    } else {
        forEachHolding(owner, ClassId::Environment, [load](AnalysisBranch& each) { each.checkLoad(load); });
    }
}

void BranchList::supportChanged(ObjectId support, ClassId classId) {
    const AnalysisBranch* branch = findBranch(support, classId);
    // A support that stays in its environment triggers nothing, whereas loadChanged has such a
    // load checked in each branch.
    if (branch && branch->environment() != loadOwner(support, classId)) {
        supportRemoved(support);
        supportAdded(support, classId);
    }
}

void BranchList::resultChanged(ObjectId result) {
    const auto owner = readValue(result, &TSResult::getParent);
    const auto type = readValue(result, &TSResult::getResultType);
    const AnalysisBranch* branch = findBranch(result, ClassId::Result);
    if (!branch || !owner || !type)
        return;
    // A moved result is removed and requested anew under its new validation. One that stays is
    // checked only if it is of the topology kind.
    if (branch->validation() != *owner) {
        resultRemoved(result);
        resultAdded(result);
    } else if (resultTypeHasKind(*type, AnalysisKind::Topology)) {
        forEachHolding(result, ClassId::Result, [result](AnalysisBranch& each) { each.checkTopologyResult(result); });
    }
}

// An answer joins its validation's branch when it is first changed, not when it is added.
void BranchList::answerChanged(ObjectId answer) {
    const auto owner = readValue(answer, &TSAnswer::getOwner);
    const AnalysisBranch* branch = findBranch(answer, ClassId::Answer);
    // An answer already held under its present owner needs no work. If the owner cannot be read,
    // the answer is removed, and answerAdded then stops without adding it.
    if (branch && owner && branch->validation() == *owner)
        return;
    if (branch)
        answerRemoved(answer);
    answerAdded(answer);
}

// Every branch of the part is found before the first is changed, since clearing the part changes what matches.
void BranchList::partChanged(const ValueKey& part, bool erased) {
    const std::vector<ObjectId> states = statesWhere([&](const AnalysisBranch& branch) {
        const auto reference = readValue(branch.prototype(), &TSPrototype::getPartReference);
        return reference && *reference == part;
    });
    for (const ObjectId stateId : states) {
        AnalysisBranch* branch = branchOfState(stateId);
        if (!branch)
            continue;
        if (erased) {
            // Lives only inside this block, so the transaction has ended before the branch is
            // looked up again below.
            const Transaction transaction;
            // The reference is compared again because branches can share a prototype. The first
            // branch clears it, and the next finds a different key and leaves it alone. Only the
            // first half of the key becomes 0; the companion is kept.
            if (const auto prototype = lookupForWrite<TSPrototype>(branch->prototype()))
                if (const ValueKey reference = prototype->getPartReference(); reference == part)
                    prototype->setPartReference({0, reference.companion});
        }
        // The edit may have replaced the branch, so it is looked up again.
        if (AnalysisBranch* const current = branchOfState(stateId))
            current->markMeshOutOfDate();
    }
}

namespace {

void handleAddition(BranchList& list, ObjectId id, ClassId classId) {
    // Spans the whole addition, including the children that are added beneath the object.
    const Transaction transaction;
    switch (classId) {
    case ClassId::Drawing:
        return list.drawingAdded(id);
    case ClassId::Project:
        return list.projectAdded(id);
    case ClassId::Model:
        return list.modelAdded(id);
    case ClassId::Environment:
        return list.environmentAdded(id);
    case ClassId::Validation:
        return list.validationAdded(id);
    case ClassId::Prototype:
        return list.prototypeAdded(id);
    case ClassId::Result:
        return list.resultAdded(id);
    default:
        if (isLoadClass(classId))
            list.loadAdded(id, classId);
        else if (isSupportClass(classId))
            list.supportAdded(id, classId);
    }
}

void handleRemoval(BranchList& list, ObjectId id, ClassId classId) {
    switch (classId) {
    case ClassId::Drawing:
        return list.drawingRemoved(id);
    case ClassId::Project:
        return list.projectRemoved(id);
    case ClassId::Model:
        return list.modelRemoved(id);
    case ClassId::Environment:
        return list.environmentRemoved(id);
    case ClassId::Validation:
        return list.validationRemoved(id);
    case ClassId::Prototype:
        return list.prototypeRemoved(id);
    case ClassId::Result:
        return list.resultRemoved(id);
    case ClassId::Answer:
        return list.answerRemoved(id);
    default:
        if (isLoadClass(classId))
            list.loadRemoved(id);
        else if (isSupportClass(classId))
            list.supportRemoved(id);
    }
}

void handleChange(BranchList& list, ObjectId id, ClassId classId) {
    switch (classId) {
    case ClassId::Drawing:
        return list.drawingChanged(id);
    case ClassId::Project:
        return list.projectChanged(id);
    case ClassId::Model:
        return list.modelChanged(id);
    case ClassId::Environment:
        return list.environmentChanged(id);
    case ClassId::Validation:
        return list.validationChanged(id);
    case ClassId::Prototype:
        return list.prototypeChanged(id);
    case ClassId::Result:
        return list.resultChanged(id);
    case ClassId::Answer:
        return list.answerChanged(id);
    default:
        if (isLoadClass(classId))
            list.loadChanged(id, classId);
        else if (isSupportClass(classId))
            list.supportChanged(id, classId);
    }
}

/// A handler runs inside the framework's dispatch, which no exception may reach.
template <class Handle>
void guarded(Handle handle) {
    try {
        // If an addition throws, the removal and change tests of the same event are not reached,
        // as they run inside the same handle.
        handle();
    } catch (const std::exception&) {
        trace("branch list", "an event could not be followed\n");
    }
}

} // namespace

// Receives the events of objects. The cast is unchecked, so this handler may only be registered
// for events that are TSObjectEvent.
void onTableChange(TSEvent& event) {
    const auto& change = static_cast<const TSObjectEvent&>(event);
    const ObjectId id = change.getId();
    const ClassId classId = change.getClassId();
    // The edits made here write branch states themselves. Following the events of those states
    // would lead back into this handler.
    if (classId == ClassId::BranchState)
        return;
    guarded([&] {
        // The flags are tested separately, so one event can take several paths, in the order
        // addition, removal, change. The list is fetched anew for each and may be absent, in which
        // case that path is skipped.
        if (change.added())
            if (BranchList* list = currentBranchList())
                handleAddition(*list, id, classId);
        if (change.removed())
            if (BranchList* list = currentBranchList())
                handleRemoval(*list, id, classId);
        if (change.changed())
            if (BranchList* list = currentBranchList())
                handleChange(*list, id, classId);
    });
}

void findAnswersPartHandler(TSEvent& event) {
    const auto& change = static_cast<const TSPartEvent&>(event);
    // Serves both cases below. A modified part only puts the mesh out of date, while an erased one
    // first has its reference cleared from the prototypes that use it.
    const ValueKey part = change.getKey();
    guarded([&] {
        if (change.modified()) {
            trace("findAnswersPartHandler", "findAnswersPartHandler: part was modified\n");
            if (BranchList* list = currentBranchList())
                list->partChanged(part, false);
        }
        if (change.erased()) {
            trace("findAnswersPartHandler", "findAnswersPartHandler: part was erased\n");
            if (BranchList* list = currentBranchList())
                list->partChanged(part, true);
        }
    });
}

} // namespace tessara::validation
