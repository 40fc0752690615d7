/*
 * Copies objects of a live project and compares each copy with its source, pair by pair down the
 * tree. membersOf yields what to walk, valuesOf turns an object into text without its ids, and
 * expectAlike recurses with both. The fixture's copy notes the database's next id before it
 * copies, and that mark later tells new objects from old ones. The tests fill in values that
 * differ from field to field, so that a lost or swapped field shows.
 */
#include "interfaces/result_set.h"
#include "interfaces/structure.h"
#include "tests/support/project/live_project.h"
#include "tests/support/project/stored_form.h"

#include <gtest/gtest.h>

namespace tessara::testing {
namespace {

/// The objects that an object holds, through the tree or by id, apart from what is computed.
TSIdList membersOf(ObjectId id) {
    // expectAlike pairs members by index, so this order has to come out the same for a source and
    // its copy.
    TSIdList members;
    if (const auto environment = lookupForRead<TSEnvironment>(id))
        members = environment->getContainedObjects();
    if (const auto prototype = lookupForRead<TSPrototype>(id))
        members = {prototype->getMaterial()};
    if (const auto answer = lookupForRead<TSAnswer>(id))
        members = {answer->getPart()};
    // Children are gathered class by class in this fixed order. addUnique keeps a child that is
    // already listed as contained from being walked twice.
    for (const ClassId classId : {ClassId::Model, ClassId::Prototype, ClassId::Environment, ClassId::Validation,
                                  ClassId::Result, ClassId::Answer})
        for (const ObjectId child : childrenOf(id, classId))
            members.addUnique(child);
    return members;
}

/// The object's record without the ids in it.
std::string valuesOf(ObjectId id) {
    // A scratch object of the same class takes the record, so clearing ids below leaves the stored
    // object untouched.
    const auto object = createObject<TSPersistentObject>(read(id)->classId());
    loadRecord(*object, recordOf(*read(id)));
    if (auto* environment = dynamic_cast<TSEnvironment*>(object.get()))
        environment->setContainedObjects({});
    if (auto* prototype = dynamic_cast<TSPrototype*>(object.get()))
        prototype->setMaterial(0);
    if (auto* condition = dynamic_cast<TSBoundaryCondition*>(object.get()))
        condition->setOwner(0);
    if (auto* answer = dynamic_cast<TSAnswer*>(object.get()))
        answer->setPart(0);
    if (auto* part = dynamic_cast<TSSubAnswer*>(object.get()))
        part->setOwner(0);
    // The dump and the record are both kept, so a difference that shows in just one of them still
    // counts.
    return dumpOf(*object) + recordOf(*object);
}

// Each setter gets its own number as text, from "1" for the owner to "11" for the owner drawing,
// so two fields swapped in a copy would differ.
void describeProject(TSProject& project) {
    int text = 0;
    for (const auto set : {&TSProject::setOwner, &TSProject::setDepartment, &TSProject::setManager,
                           &TSProject::setComments, &TSProject::setCreatedDate, &TSProject::setCreatedTime,
                           &TSProject::setModifiedDate, &TSProject::setModifiedTime, &TSProject::setAccessedDate,
                           &TSProject::setAccessedTime, &TSProject::setOwnerDrawing})
        (project.*set)(std::to_string(++text));
    project.setReadOnly(true);
}

void describeResult(TSResult& result) {
    result.setResultType(ResultType::Topology);
    result.setScalarControlValue(0.4);
    result.setMin(1.0);
    result.setMax(2.0);
    result.setMaxValidity(1);
    result.setUnitSystem(3);
    result.setAlertsActive(true);
    result.setMinAlertActive(true);
    result.setAuxValueA(4.0);
    result.setAuxValueB(5.0);
    result.setAuxMode(6);
}

class ObjectCopy : public ::testing::Test {
protected:
    // Adds one object of each support and load class. The casts give a value to those loads that
    // have one, and the others keep their defaults apart from the unit system.
    void addLoadsAndSupports(ObjectId environment) {
        for (const ClassId classId : kSupportClasses)
            addUnder(environment, classId);
        for (const ClassId classId : kLoadClasses)
            addUnder<TSLoad>(environment, classId, [](TSLoad& load) {
                load.setUnitSystem(4);
                if (auto* pressure = dynamic_cast<TSPressureLoad*>(&load))
                    pressure->setPressure(1.5);
                if (auto* force = dynamic_cast<TSForceLoad*>(&load))
                    force->setForce({1, 2, 3});
                if (auto* displacement = dynamic_cast<TSDisplacementLoad*>(&load))
                    displacement->setDisplacement({{4, 5, 6}, FlaggedVector::kY});
                if (auto* moment = dynamic_cast<TSMomentLoad*>(&load))
                    moment->setMoment(7.0, {0, 2, 0});
            });
        // membersOf also returns validations, hence the filter. Each load or support is linked to
        // a face numbered by its own id, so no two share a link.
        for (const ObjectId id : membersOf(environment))
            if (isLoadOrSupportClass(read(id)->classId()))
                links_.linkId(makeTopoid(kFaceDimension, id), id);
    }

    // Names every object it reaches after its own id. valuesOf leaves names in, so a copy has to
    // carry its source's number and not its own.
    static void nameAll(ObjectId id) {
        const Transaction transaction;
        if (const auto named = lookupForWrite<TSNamedObject>(id))
            named->setName(std::to_string(id));
        if (const auto condition = lookupForWrite<TSBoundaryCondition>(id))
            condition->setName(std::to_string(id));
        for (const ObjectId member : membersOf(id))
            nameAll(member);
    }

    /// Answers how many pairs it compared.
    int expectAlike(ObjectId source, ObjectId copy, ObjectId parentOfCopy) {
        // An id below the mark means that the object is shared with the source and not copied. A
        // failed copy, with id 0, is caught here too.
        EXPECT_GE(copy, firstNewId_);
        EXPECT_EQ(valuesOf(copy), valuesOf(source));
        EXPECT_EQ(links_.links[copy], links_.links[source]);
        // valuesOf cleared the owner, so it is checked here: it has to be the copied parent, not
        // the source's.
        if (const auto condition = lookupForRead<TSBoundaryCondition>(copy)) {
            EXPECT_EQ(condition->getOwner(), parentOfCopy);
        }
        const TSIdList members = membersOf(source);
        EXPECT_EQ(membersOf(copy).count(), members.count());
        // Counts this pair and then all pairs below it; an object without members answers 1.
        int compared = 1;
        for (int i = 0; i < members.count(); ++i)
            compared += expectAlike(members.at(i), membersOf(copy).at(i), copy);
        return compared;
    }

    ObjectId copy(ObjectId id, ObjectId parent) {
        // The mark has to be taken before the copy. It holds for the latest copy alone, so compare
        // a copy before making the next one.
        firstNewId_ = live_.database().nextId();
        return currentViewBase()->copyObject(id, parent);
    }

    // Members initialise in this order: links_ refers into live_, and path_ is built while live_
    // already exists.
    LiveProject live_;
    LinkRecorder& links_ = live_.linkRecorder();
    ProjectPath path_ = addProjectPath();
    ObjectId firstNewId_ = 0;
};

TEST_F(ObjectCopy, ACopiedProjectIsAlikeInEverythingButItsIds) {
    edit<TSProject>(path_.project, describeProject);
    edit<TSModel>(path_.model, [](auto& model) {
        model.setAccuracy(0.5);
        model.setMeshFlag(false);
        model.setDefeature({Defeature::kOn, 2.0});
    });
    edit<TSPrototype>(path_.prototype, [](auto& prototype) { prototype.setText("bracket"); });
    links_.linkId(makeTopoid(kVolumeDimension, 1), path_.prototype);
    addLoadsAndSupports(path_.environment);
    addUnder<TSResult>(path_.validation, ClassId::Result, describeResult);
    const ObjectId answer = addUnder<TSAnswer>(path_.validation, ClassId::Answer, [](auto& object) {
        object.setCode(AnswerCode::Stress3);
        object.setSettings({.maxAlertValue = 3.0});
    });
    addUnder<TSSubAnswer>(answer, ClassId::SubAnswer3, [](auto& part) { part.setCriterion({2, 250.0, -500.0}); });
    addUnder(addUnder(path_.model, ClassId::Environment), ClassId::Validation);
    // Runs last, so that it reaches everything added above.
    nameAll(path_.project);

    const ObjectId project = copy(path_.project, path_.drawing);
    // The comparison below thus runs on what was stored and loaded again, not just on objects in
    // memory.
    ASSERT_TRUE(live_.saveAndReload());
    // Agreement alone would not show that the walk went all the way down, since a pair without
    // members passes with 1. The count does.
    EXPECT_EQ(expectAlike(path_.project, project, path_.drawing), 28);
    EXPECT_EQ(childrenOf(path_.drawing, kAnyClass), (TSIdList{path_.project, project}));
    EXPECT_EQ(childrenOf(kStructureRoot, kAnyClass), TSIdList{path_.drawing});
    EXPECT_EQ(links_.current, kTestPart);
    // The group kept by the database has to list the copied environments too, just as a search by
    // class finds them.
    TSIdList environments;
    live_.database().getGroup(groupOfClass(ClassId::Environment), environments);
    EXPECT_EQ(environments, objectsOfClass(ClassId::Environment));
}

TEST_F(ObjectCopy, NothingComputedIsShared) {
    const ObjectId values = addUnder(0, ClassId::ResultSet);
    const ObjectId result = addResult(path_.validation, ResultType::Deformation);
    edit<TSResult>(result, [=](auto& object) { object.setResultsObject(values); });
    edit<TSEnvironment>(path_.environment, [=](auto& environment) {
        environment.setSolution(values);
        environment.setSolutionUnitSystem(4);
        environment.setSolutionEntry({values, {values}});
        environment.setLoadTable(addUnder(0, ClassId::NodalLoadTable));
    });
    edit<TSPrototype>(path_.prototype, [](auto& prototype) { prototype.setMesh(addObject(makeLooseTets(1))); });

    const ObjectId model = copy(path_.model, path_.project);
    const auto environment = read<TSEnvironment>(childOf(model, ClassId::Environment));
    EXPECT_EQ(environment->getSolution() + environment->getLoadTable(), 0u);
    EXPECT_EQ(environment->getSolutionEntry(), SolutionEntry());
    // The unit system is a plain setting and survives, while the ids of computed objects beside it
    // are dropped.
    EXPECT_EQ(environment->getSolutionUnitSystem(), 4);
    EXPECT_EQ(environment->getMesh(), 0u) << "the source's mesher had not run, so its mesh is not to be trusted";
    EXPECT_EQ(read<TSResult>(childOf(environment->getValidations().at(0), ClassId::Result))->getResultsObject(), 0u);
}

TEST_F(ObjectCopy, MeshesAndResultSetsAreCopiedWhole) {
    auto set = createObject<ResultSet>(ClassId::ResultSet);
    set->setSize(2, 3);
    set->setRow(1, std::array{1.0, 2.0, 3.0});
    // Both objects are added before the first copy. They have no members, so each comparison
    // covers one pair, by dump and record.
    for (const ObjectId id : {addObject(std::move(set)), addObject(makeLooseTets(2))})
        expectAlike(id, copy(id, 0), 0);
}

TEST_F(ObjectCopy, OnlyBodyLoadsLinkAnEnvironmentToItsPart) {
    // Each case fills one setting of a fresh environment. The second and third use the same
    // temperatures and differ only in the switch, which alone decides the link.
    const std::vector<std::pair<std::function<void(TSEnvironment&)>, bool>> cases{
        {[](auto& environment) {
             environment.setVectorsBC({.c = {1, 2, 3}});
         },
         false},
        {[](auto& environment) {
             environment.setSettings({TemperatureSettings::kOff, 1.0, 2.0});
         },
         false},
        {[](auto& environment) {
             environment.setSettings({TemperatureSettings::kOn, 1.0, 2.0});
         },
         true},
        {[](auto& environment) {
             environment.setVectorA({0, 0, 1});
         },
         true},
        {[](auto& environment) {
             environment.setVectorsBC({.b = {0, 1, 0}});
         },
         true},
    };
    for (const auto& [fill, linked] : cases) {
        const ObjectId source = addUnder<TSEnvironment>(path_.model, ClassId::Environment, fill);
        const ObjectId environment = copy(source, path_.model);
        EXPECT_EQ(valuesOf(environment), valuesOf(source));
        EXPECT_EQ(links_.links[environment], linked ? TSIdList{kTestPart.value} : TSIdList());
    }
}

TEST_F(ObjectCopy, WhatCannotBeCopiedMakesNothing) {
    // The first two pairs have a parent of an unsuitable class, the drawing fails even under the
    // root where it already stands, and the last id belongs to no object.
    for (const auto& [id, parent] : {std::pair{path_.environment, path_.project},
                                     {path_.project, path_.validation},
                                     {path_.drawing, kStructureRoot},
                                     {ObjectId{9999}, path_.model}}) {
        EXPECT_EQ(copy(id, parent), 0u);
        // An unchanged next id shows that no object was made, not even one that was dropped again.
        EXPECT_EQ(live_.database().nextId(), firstNewId_);
    }
}

} // namespace
} // namespace tessara::testing
