/*
 * Copies a database object together with the tree below it. copyByClass finds the rule for the
 * source's class, checks the class of the new parent and calls the matching copier. That copier
 * makes an object with the source's values, adds it under the parent and hands the children back
 * to copyByClass with the new id, so parents exist before their children. A prototype's material
 * and mesh are the exception: they have no parent and are copied before the prototype is added.
 * Links to the host's geometry are repeated for prototypes, loads and supports while the source's
 * part is current.
 */
#include "services/validation/object_copy.h"

#include "interfaces/database_access.h"
#include "interfaces/host_model.h"
#include "interfaces/structure.h"
#include "services/validation/copy_values.h"
#include "services/validation/view_base_table.h"

#include <functional>

namespace tessara::validation {
namespace {

ClassId classOf(ObjectId id) {
    const auto object = lookupForRead(id);
    return object ? object->classId() : ClassId::None;
}

/// What a getter of the object answers; an empty value when the object cannot be read.
template <class Object, class Value>
Value valueOf(ObjectId id, Value (Object::*get)() const) {
    // The value is returned by copy, so the read lookup has ended before the caller goes on to
    // copy what the value refers to.
    const auto object = lookupForRead<Object>(id);
    return object ? (*object.*get)() : Value();
}

/// A new object with the source's values; null when its class cannot be made.
template <class Object>
std::unique_ptr<Object> makeCopy(ObjectId sourceId) {
    // The class comes from the source itself, so a single call for TSBoundaryCondition or
    // TSSubAnswer still makes an object of the source's own class.
    const auto source = lookupForRead<Object>(sourceId);
    auto copy = source ? createObject<Object>(source->classId()) : nullptr;
    if (copy)
        copyValues(*source, *copy);
    return copy;
}

/// Adds the copy, after `enlist(parent, id)` has given the parent the id that it is about to get. In that order the
/// handlers of the addition find the object in its place.
template <class Parent, class Enlist>
ObjectId addUnder(ObjectId parentId, std::unique_ptr<TSPersistentObject> copy, Enlist enlist) {
    if (!copy)
        return 0;
    // Nothing may be added to the database between nextId and addObject, or the parent would list
    // the id of another object. The write lookup on the parent ends with the `if`, before the
    // handlers of the addition run.
    if (const auto parent = lookupForWrite<Parent>(parentId))
        std::invoke(enlist, *parent, currentDatabase()->nextId());
    return addObject(std::move(copy));
}

/// The same for a parent that has a list of such children.
template <class Parent>
ObjectId addUnder(ObjectId parentId, std::unique_ptr<TSPersistentObject> copy, TSIdList (Parent::*getList)() const,
                  void (Parent::*setList)(const TSIdList&)) {
    return addUnder<Parent>(parentId, std::move(copy), [=](Parent& parent, ObjectId id) {
        TSIdList children = (parent.*getList)();
        children.addUnique(id);
        (parent.*setList)(children);
    });
}

void copyAll(const TSIdList& children, ObjectId newParent) {
    // A new parent of 0 means that the parent's own copy failed. Without this test the children
    // would still be made, because CopyRule accepts an absent parent, and they would hang under
    // nothing.
    if (newParent != 0)
        for (const ObjectId child : children)
            copyByClass(child, newParent);
}

ValueKey keyOf(ObjectId id) {
    TSViewBase* view = currentViewBase();
    return view ? view->keyOf(id) : ValueKey();
}

/// The host's links belong to its current part.
void makePartCurrent(ObjectId id) {
    if (QelModelLayer* layer = theQel()->getModelLayer())
        layer->setCurrent(keyOf(id));
}

// Ties the copy to the same entities as the source. Links are looked up in the current part, so
// the callers run makePartCurrent on the source first.
void copyLinks(ObjectId source, ObjectId copy) {
    QelModelLayer* layer = theQel()->getModelLayer();
    if (!layer || copy == 0)
        return;
    TSIdList entities;
    layer->getLinkedIds(source, entities);
    for (const Topoid entity : entities)
        layer->linkId(entity, copy);
}

ObjectId copyProject(ObjectId source, ObjectId drawing) {
    const ObjectId copy =
        addUnder(drawing, makeCopy<TSProject>(source), &TSDrawing::getProjects, &TSDrawing::setProjects);
    copyAll(valueOf(source, &TSProject::getModels), copy);
    return copy;
}

ObjectId copyModel(ObjectId source, ObjectId project) {
    const ObjectId copy = addUnder(project, makeCopy<TSModel>(source), &TSProject::getModels, &TSProject::setModels);
    // A model without a prototype passes a list that holds 0, and copyByClass makes nothing for
    // it.
    copyAll({valueOf(source, &TSModel::getPrototype)}, copy);
    copyAll(valueOf(source, &TSModel::getEnvironments), copy);
    return copy;
}

// Accuracy and defeature must match exactly; a model that cannot be read counts as different.
bool meshAlike(ObjectId firstModel, ObjectId secondModel) {
    const auto first = lookupForRead<TSModel>(firstModel);
    const auto second = lookupForRead<TSModel>(secondModel);
    return first && second && first->getAccuracy() == second->getAccuracy() &&
           first->getDefeature() == second->getDefeature();
}

ObjectId copyPrototype(ObjectId source, ObjectId model) {
    makePartCurrent(source);
    auto prototype = makeCopy<TSPrototype>(source);
    if (!prototype)
        return 0;
    prototype->setMaterial(copyByClass(valueOf(source, &TSPrototype::getMaterial), 0));
    // The mesh comes along only if both models have the same mesh settings and the source is not
    // itself waiting for the mesher. With accuracy 0.5 in the source's model and 0 in the new one,
    // `mesh` stays 0 and the copy has to be meshed.
    const bool meshSuits = meshAlike(model, valueOf(source, &TSPrototype::getModel)) &&
                           !mesherNeedsRunFor(currentBranchList(), source, ClassId::Prototype);
    const ObjectId mesh = meshSuits ? copyByClass(valueOf(source, &TSPrototype::getMesh), 0) : 0;

    const ObjectId copy = addUnder<TSModel>(model, std::move(prototype), &TSModel::setPrototype);
    copyLinks(source, copy);
    // Written even when `mesh` is 0, so that the copy ends up either with its own mesh or with
    // none.
    if (const auto added = lookupForWrite<TSPrototype>(copy))
        added->setMesh(mesh);
    // Reported only when a mesh came along, since otherwise the mesher still has this model to do.
    if (BranchList* branches = currentBranchList(); branches && mesh != 0)
        branches->markMesherDoneForModel(model);
    return copy;
}

/// Whether anything acts on the whole body. The point on the axis of rotation alone does not.
bool hasBodyLoads(ObjectId environmentId) {
    const auto environment = lookupForRead<TSEnvironment>(environmentId);
    return environment && (environment->getSettings().temperatureSwitch != TemperatureSettings::kOff ||
                           environment->getVectorA() != Xyz{} || environment->getVectorsBC().b != Xyz{});
}

ObjectId copyEnvironment(ObjectId source, ObjectId model) {
    makePartCurrent(source);
    const ObjectId copy =
        addUnder(model, makeCopy<TSEnvironment>(source), &TSModel::getEnvironments, &TSModel::setEnvironments);
    // These values live in holders that hang under the environment, so they must wait for its id.
    if (const auto added = lookupForWrite<TSEnvironment>(copy)) {
        added->setSolutionUnitSystem(valueOf(source, &TSEnvironment::getSolutionUnitSystem));
        // With no solution and an empty entry, a post on the copy finds nothing to work from until
        // the copy has been solved.
        added->setSolution(0);
        added->setSolutionEntry({});
    }
    copyAll(valueOf(source, &TSEnvironment::getContainedObjects), copy);
    copyAll(valueOf(source, &TSEnvironment::getValidations), copy);
    // Loads on the whole body have no face or edge to be linked to, so the environment is linked
    // to the entity of its own key. The test reads the copy, which by now has its values.
    if (QelModelLayer* layer = theQel()->getModelLayer(); layer && hasBodyLoads(copy))
        layer->linkId(keyOf(copy).value, copy);
    return copy;
}

ObjectId copyBoundaryCondition(ObjectId source, ObjectId environment) {
    makePartCurrent(source);
    auto condition = makeCopy<TSBoundaryCondition>(source);
    if (condition)
        condition->setOwner(environment);
    const ObjectId copy = addUnder(environment, std::move(condition), &TSEnvironment::getContainedObjects,
                                   &TSEnvironment::setContainedObjects);
    copyLinks(source, copy);
    return copy;
}

ObjectId copyValidation(ObjectId source, ObjectId environment) {
    const ObjectId copy = addUnder(environment, makeCopy<TSValidationItem>(source), &TSEnvironment::getValidations,
                                   &TSEnvironment::setValidations);
    copyAll(valueOf(source, &TSValidationItem::getChildren), copy);
    return copy;
}

ObjectId addUnderValidation(ObjectId validation, std::unique_ptr<TSPersistentObject> copy) {
    return addUnder(validation, std::move(copy), &TSValidationItem::getChildren, &TSValidationItem::setChildren);
}

ObjectId copyResult(ObjectId source, ObjectId parent) {
    // An answer holds one result, set directly, while a validation lists its results among its
    // children. A parent that cannot be read takes the second way, and the copy is then made but
    // not listed.
    if (classOf(parent) == ClassId::Answer)
        return addUnder<TSAnswer>(parent, makeCopy<TSResult>(source), &TSAnswer::setResult);
    return addUnderValidation(parent, makeCopy<TSResult>(source));
}

ObjectId copyAnswer(ObjectId source, ObjectId validation) {
    const ObjectId copy = addUnderValidation(validation, makeCopy<TSAnswer>(source));
    copyAll({valueOf(source, &TSAnswer::getPart)}, copy);
    return copy;
}

ObjectId copySubAnswer(ObjectId source, ObjectId answer) {
    auto part = makeCopy<TSSubAnswer>(source);
    if (part)
        part->setOwner(answer);
    return addUnder<TSAnswer>(answer, std::move(part), &TSAnswer::setPart);
}

template <class Object>
ObjectId copyAlone(ObjectId source, ObjectId /*parent*/) {
    return addObject(makeCopy<Object>(source));
}

// The default rule has no copier, which is how a class that cannot be copied is marked. A rule
// without a parent class accepts whatever parent is given.
struct CopyRule {
    ObjectId (*copy)(ObjectId source, ObjectId parent) = nullptr;
    ClassId parentClass = kAnyClass;
    ClassId otherParentClass = ClassId::None;

    /// An absent or locked parent has no class, and is not held against the copy.
    bool allows(ClassId parent) const {
        return parentClass == kAnyClass || parent == ClassId::None || parent == parentClass ||
               parent == otherParentClass;
    }
};

// Loads, supports and sub-answers are recognised by their class groups, so these tests come before
// the switch over single classes.
CopyRule ruleFor(ClassId classId) {
    if (isLoadOrSupportClass(classId))
        return {copyBoundaryCondition, ClassId::Environment};
    if (isSubAnswerClass(classId))
        return {copySubAnswer, ClassId::Answer};
    switch (classId) {
    case ClassId::Project:
        return {copyProject, ClassId::Drawing};
    case ClassId::Model:
        return {copyModel, ClassId::Project};
    case ClassId::Prototype:
        return {copyPrototype, ClassId::Model};
    case ClassId::Environment:
        return {copyEnvironment, ClassId::Model};
    case ClassId::Validation:
        return {copyValidation, ClassId::Environment};
    case ClassId::Result:
        return {copyResult, ClassId::Validation, ClassId::Answer};
    case ClassId::Answer:
        return {copyAnswer, ClassId::Validation};
    case ClassId::Mesh:
        return {copyAlone<TSmesh>};
    case ClassId::ResultSet:
        return {copyAlone<ResultSet>};
    case ClassId::Material:
        return {copyAlone<MaterialObject>};
    default:
        return {};
    }
}

} // namespace

// An id that cannot be read has the class None, gets the default rule and ends as 0. A result is
// accepted under a validation or an answer, for example, but refused under a model.
ObjectId copyByClass(ObjectId id, ObjectId newParent) {
    const CopyRule rule = ruleFor(classOf(id));
    return rule.copy && rule.allows(classOf(newParent)) ? rule.copy(id, newParent) : 0;
}

} // namespace tessara::validation
