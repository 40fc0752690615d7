/*
 * Builds a project in a running engine in the steps that a host takes: make an object, list it in
 * its parent and add it to the database. The class of the child decides which list or slot of the
 * parent takes it. addProjectPath works from the drawing downwards, because a parent must exist
 * before a child can be listed in it. The edits nest in the transaction of whoever calls them.
 */
#include "tests/support/project/live_project.h"

#include "host/objects/host_classes.h"
#include "host/objects/mesh_parts.h"
#include "interfaces/service.h"

#include <numeric>

namespace tessara::testing {
namespace {

constexpr std::int32_t kMillimetres = 2;

// The getter returns the list by value, so the extended copy has to be set back. Parent is deduced
// from both member pointers, which must therefore name the same class.
template <class Parent>
void appendTo(ObjectId parentId, ObjectId id, TSIdList (Parent::*get)() const, void (Parent::*set)(const TSIdList&)) {
    edit<Parent>(parentId, [&](Parent& parent) {
        TSIdList children = (parent.*get)();
        children.addUnique(id);
        (parent.*set)(children);
    });
}

// The order of the tests counts: the class of the parent is looked at only when the child's own
// class has matched nothing. Prototype, part and result are single slots that are set; all other
// children are appended to a list.
void listUnder(ObjectId parent, ObjectId id, ClassId classId) {
    if (classId == ClassId::Project)
        appendTo(parent, id, &TSDrawing::getProjects, &TSDrawing::setProjects);
    else if (classId == ClassId::Model)
        appendTo(parent, id, &TSProject::getModels, &TSProject::setModels);
    else if (classId == ClassId::Prototype)
        edit<TSModel>(parent, [id](TSModel& model) { model.setPrototype(id); });
    else if (classId == ClassId::Environment)
        appendTo(parent, id, &TSModel::getEnvironments, &TSModel::setEnvironments);
    else if (classId == ClassId::Validation)
        appendTo(parent, id, &TSEnvironment::getValidations, &TSEnvironment::setValidations);
    else if (isLoadOrSupportClass(classId))
        appendTo(parent, id, &TSEnvironment::getContainedObjects, &TSEnvironment::setContainedObjects);
    else if (isSubAnswerClass(classId))
        edit<TSAnswer>(parent, [id](TSAnswer& answer) { answer.setPart(id); });
    else if (read(parent)->classId() == ClassId::Answer)
        edit<TSAnswer>(parent, [id](TSAnswer& answer) { answer.setResult(id); });
    else
        appendTo(parent, id, &TSValidationItem::getChildren, &TSValidationItem::setChildren);
}

// Opens no transaction itself, unlike addUnder; addProjectPath calls it inside its own.
ObjectId addSteel() {
    auto steel = createObject<MaterialObject>(ClassId::Material);
    steel->setUnitCode(kMillimetres);
    // In newtons, millimetres and kilograms: 210000 N/mm² is 210 GPa, and 7.85e-6 kg/mm³ is 7850
    // kg/m³.
    steel->setValue(MaterialProperty::ElasticModulus, 210000.0);
    steel->setValue(MaterialProperty::PoissonRatio, 0.3);
    steel->setValue(MaterialProperty::Density, 7.85e-6);
    steel->setValue(MaterialProperty::ThermalExpansion, 1.2e-5);
    return addObject(std::move(steel));
}

} // namespace

LiveProject::LiveProject(std::unique_ptr<QelModelLayer> modelLayer)
    : LiveQel({.services = {CLSID_TSHierarchyService, CLSID_TSValidationService}, .prepareHost = [&](TSQel& qel) {
                   host::registerHostClasses(qel);
                   // The engine takes a raw pointer, so the unique_ptr gives up its layer here.
                   // The parameter captured by reference still exists, as this runs before the
                   // base constructor returns.
                   qel.setModelLayer(modelLayer ? modelLayer.release() : new LinkRecorder);
               }}) {}

TSIdList objectsOfClass(ClassId classId) {
    TSIdList ids;
    for (const Lifetime lifetime : {Lifetime::Persistent, Lifetime::Transient}) {
        const auto objects = currentDatabase()->iterate(Table::Main, lifetime);
        while (const std::optional<ObjectId> next = objects->next()) {
            const ObjectId id = *next; // NOLINT(bugprone-unchecked-optional-access): the loop tests it
            // An id whose lookup fails is passed over, like one of another class.
            if (const auto object = lookupForRead(id); object && object->classId() == classId)
                ids.addUnique(id);
        }
    }
    return ids;
}

ObjectId addUnder(ObjectId parent, std::unique_ptr<TSPersistentObject> object) {
    const Transaction transaction;
    if (auto* condition = dynamic_cast<TSBoundaryCondition*>(object.get()))
        condition->setOwner(parent);
    if (auto* part = dynamic_cast<TSSubAnswer*>(object.get()))
        part->setOwner(parent);
    // The parent is given the id that nextId() announces before the object has it, so no other
    // object may be added between here and addObject. Parent 0 stands for none, as with a drawing.
    if (parent != 0)
        listUnder(parent, currentDatabase()->nextId(), object->classId());
    return addObject(std::move(object));
}

ObjectId addResult(ObjectId validation, ResultType type, double controlValue) {
    return addUnder<TSResult>(validation, ClassId::Result, [=](TSResult& result) {
        result.setResultType(type);
        result.setScalarControlValue(controlValue);
    });
}

ProjectPath addProjectPath() {
    const Transaction transaction;
    ProjectPath path{};
    path.drawing = addUnder<TSDrawing>(0, ClassId::Drawing, [](auto& drawing) { drawing.setUnitSystem(kMillimetres); });
    path.project = addUnder(path.drawing, ClassId::Project);
    path.model = addUnder(path.project, ClassId::Model);
    // Must precede the prototype, which stores the material's id. No parent lists the steel; it is
    // reached through the prototype.
    path.material = addSteel();
    path.prototype = addUnder<TSPrototype>(path.model, ClassId::Prototype, [&](auto& prototype) {
        prototype.setPartReference(kTestPart);
        prototype.setMaterial(path.material);
    });
    path.environment = addUnder<TSEnvironment>(path.model, ClassId::Environment,
                                               [](auto& environment) { environment.setUnitSystem(kMillimetres); });
    path.validation = addUnder(path.environment, ClassId::Validation);
    return path;
}

std::unique_ptr<TSmesh> makeLooseTets(int count) {
    const std::array kInside{makeTopoid(kVolumeDimension, 1)};
    MeshNodes nodes;
    MeshElements elements;
    for (int element = 0; element < count; ++element) {
        // A double, because an int variable would be a narrowing conversion in the braces below.
        const double x = element;
        std::vector<Xyz> points{{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, {x, 0, 1}};
        for (const auto& [a, b] : kTet10EdgeCorners)
            points.push_back({(points[a][0] + points[b][0]) / 2, (points[a][1] + points[b][1]) / 2,
                              (points[a][2] + points[b][2]) / 2});
        std::array<std::int32_t, kTet10NodeCount> indices{};
        // The nodes are pushed in the same order below, corners before edge midpoints, so element
        // 2 owns the nodes 20 to 29.
        std::iota(indices.begin(), indices.end(), element * kTet10NodeCount);
        elements.push_back(std::make_unique<host::MeshElement>(indices));
        for (const Xyz& point : points)
            nodes.push_back(std::make_unique<host::MeshNode>(point, kInside));
    }
    auto mesh = createObject<TSmesh>(ClassId::Mesh);
    mesh->setNodesAndElements(std::move(nodes), std::move(elements));
    return mesh;
}

} // namespace tessara::testing
