/*
 * Reacts to one object event at a time, inside a transaction on the current database. An addition
 * links a drawing under the root of the structure tree, or gives an answer's node its class.
 * Before a removal, the ids of the objects that depend on the doomed one are collected while it
 * can still be read, and are then removed; a load or support is instead given up by the
 * environments that hold it. After the removal, the tree drops the node and all below it.
 */
#include "services/validation/structure_sync.h"

#include "interfaces/answers.h"
#include "interfaces/events.h"
#include "interfaces/loads.h"
#include "interfaces/object_links.h"
#include "interfaces/result.h"
#include "interfaces/structure.h"
#include "services/validation/branch_list.h"
#include "services/validation/mesh_links.h"
#include "services/validation/object_interface.h"
#include "services/validation/view_base_table.h"

#include <algorithm>
#include <array>

namespace tessara::validation {
namespace {

// On a removal the tree is locked for writing only if the object's class is listed here; the
// removal of another class leaves the tree untouched.
constexpr std::array kClassesInTree{ClassId::Drawing,       ClassId::Project,        ClassId::Model,
                                    ClassId::Prototype,     ClassId::Environment,    ClassId::Validation,
                                    ClassId::Result,        ClassId::Answer,         ClassId::Mesh,
                                    ClassId::MeshReference, ClassId::NodalLoadTable, ClassId::StaticSolution,
                                    ClassId::ModalSolution, ClassId::StructureRoot};

void append(TSIdList& list, const TSIdList& more) {
    for (const ObjectId id : more)
        list.addUnique(id);
}

// The ids are gathered before anything is removed, and the local read handle ends with this
// function, before removeAll starts. An id may be 0 here; removeAll skips it.
TSIdList dependantsOfEnvironment(ObjectId id) {
    const auto environment = lookupForRead<TSEnvironment>(id);
    if (!environment)
        return {};
    const SolutionEntry modal = environment->getSolutionEntry();
    TSIdList dependants{environment->getSolution(), childOf(id, ClassId::StaticSolution), modal.solution};
    append(dependants, modal.modes);
    // childOf may find the modal solution that the entry has already named; append then keeps a
    // single id, so it is not removed twice.
    append(dependants, {childOf(id, ClassId::ModalSolution), environment->getLoadTable()});
    return dependants;
}

TSIdList dependantsOfPrototype(ObjectId id) {
    const auto prototype = lookupForRead<TSPrototype>(id);
    return prototype ? TSIdList{prototype->getMesh()} : TSIdList();
}

TSIdList dependantsOfResult(ObjectId id) {
    const auto result = lookupForRead<TSResult>(id);
    if (!result)
        return {};
    TSIdList dependants = result->getOwnedObjects();
    dependants.addUnique(result->getResultsObject());
    return dependants;
}

/// A removal made inside a handler is announced only when the object is gone, too late to ask the answer's result for
/// its own dependants.
TSIdList dependantsOfAnswer(ObjectId id) {
    const auto answer = lookupForRead<TSAnswer>(id);
    if (!answer)
        return {};
    TSIdList dependants = dependantsOfResult(answer->getResult());
    append(dependants, {answer->getResult(), answer->getPart()});
    return dependants;
}

void removeAll(const TSIdList& ids) {
    for (const ObjectId id : ids)
        if (id != 0)
            currentDatabase()->remove(id);
}

/// Every environment whose branch holds the load or support gives it up.
void forgetLoad(ObjectId load) {
    BranchList* branches = currentBranchList();
    if (!branches)
        return;
    // Environments are changed only after the walk over the branches has ended. One that holds the
    // load in two branches is listed once, and so gives it up once.
    TSIdList environments;
    for (int i = 0; i < branches->count(); ++i)
        if (const AnalysisBranch& branch = branches->at(i); branch.holdsLoad(load) || branch.holdsSupport(load))
            environments.addUnique(branch.environment());
    for (const ObjectId environment : environments)
        if (const auto owned = queryObjectInterface<ITSOwnedObjects>(environment, Access::Write))
            owned->giveUpObject(load);
}

void objectAdded(ObjectId id, ClassId classId) {
    if (classId != ClassId::Drawing && classId != ClassId::Answer)
        return;
    const StructureLock structure(Access::Write);
    if (!structure)
        return;
    if (classId == ClassId::Drawing)
        structure->addChild(id, classId, kStructureRoot);
    else
        structure->setClassOf(id, classId); // Its validation linked it as a result.
}

void objectWillBeRemoved(ObjectId id, ClassId classId) {
    switch (classId) {
    case ClassId::Environment:
        removeAll(dependantsOfEnvironment(id));
        return dropEnvironmentMesh(id);
    case ClassId::Prototype:
        return removeAll(dependantsOfPrototype(id));
    case ClassId::Answer:
        return removeAll(dependantsOfAnswer(id));
    case ClassId::Result:
        return removeAll(dependantsOfResult(id));
    default:
        if (isLoadOrSupportClass(classId))
            forgetLoad(id);
    }
}

// Objects below the removed one are not taken from the database here; only their nodes go.
void objectRemoved(ObjectId id, ClassId classId) {
    if (std::ranges::find(kClassesInTree, classId) != kClassesInTree.end())
        if (const StructureLock structure{Access::Write})
            structure->removeObject(id);
}

} // namespace

// The event must be a TSObjectEvent, since the cast is not checked.
void syncViewStructure(TSEvent& event) {
    const auto& change = static_cast<const TSObjectEvent&>(event);
    if (!currentDatabase())
        return;
    const Transaction transaction;
    if (change.added())
        objectAdded(change.getId(), change.getClassId());
    if (change.willRemove())
        objectWillBeRemoved(change.getId(), change.getClassId());
    if (change.removed())
        objectRemoved(change.getId(), change.getClassId());
}

} // namespace tessara::validation
