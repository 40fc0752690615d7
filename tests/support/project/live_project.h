#pragma once

// A running engine with the hierarchy and validation services and the host's classes, and the edits by which a host
// builds a project in it.

#include "interfaces/answers.h"
#include "interfaces/event_dispatcher.h"
#include "interfaces/hierarchy.h"
#include "interfaces/host_model.h"
#include "interfaces/loads.h"
#include "interfaces/material.h"
#include "interfaces/mesh.h"
#include "interfaces/result.h"
#include "tests/support/qel/live_qel.h"

#include <functional>
#include <map>
#include <stdexcept>

namespace tessara::testing {

/// A model layer without geometry that remembers its links.
class LinkRecorder final : public QelModelLayer {
public:
    const QelModelRoot* getRoot(bool) override { return nullptr; }
    void setCurrent(const ValueKey& partReference) override { current = partReference; }
    void getLinkedIds(std::uint32_t objectId, TSIdList& entities) override { entities = links[objectId]; }
    void linkId(Topoid entity, std::uint32_t objectId) override { links[objectId].addUnique(entity); }

    ValueKey current;
    std::map<ObjectId, TSIdList> links;
};

class LiveProject : public LiveQel {
public:
    /// Without a layer the engine gets a LinkRecorder.
    explicit LiveProject(std::unique_ptr<QelModelLayer> modelLayer = nullptr);

    LinkRecorder& linkRecorder() const { return dynamic_cast<LinkRecorder&>(*qel().getModelLayer()); }
};

/// Runs `change` on the object, in a transaction of its own or the caller's.
template <class Object, class Change>
void edit(ObjectId id, Change change) {
    const Transaction transaction;
    const auto object = lookupForWrite<Object>(id);
    if (!object)
        throw std::runtime_error("cannot write object " + std::to_string(id));
    change(*object);
}

/// `read<TSModel>(id)->getName()`: the lookup lasts to the end of the statement.
template <class Object = TSPersistentObject>
Lookup<Object> read(ObjectId id) {
    auto object = lookupForRead<Object>(id);
    if (!object)
        throw std::runtime_error("cannot read object " + std::to_string(id));
    return object;
}

inline bool exists(ObjectId id) {
    return static_cast<bool>(lookupForRead(id));
}

/// The committed objects of a class, transient ones too.
TSIdList objectsOfClass(ClassId classId);

/// Lists the object under its parent, whatever their classes, and then adds it.
ObjectId addUnder(ObjectId parent, std::unique_ptr<TSPersistentObject> object);

/// Makes an object, lets `fill` set its values and adds it under the parent.
template <class Object = TSPersistentObject>
ObjectId addUnder(ObjectId parent, ClassId classId, const std::function<void(Object&)>& fill = {}) {
    auto object = createObject<Object>(classId);
    if (fill)
        fill(*object);
    return addUnder(parent, std::move(object));
}

ObjectId addResult(ObjectId validation, ResultType type, double controlValue = 0.0);

/// One path from a drawing down to a validation.
struct ProjectPath {
    ObjectId drawing, project, model, material, prototype, environment, validation;
};

inline constexpr ValueKey kTestPart{7, 0};

/// Steel in millimetres on kTestPart, with neither loads nor results.
ProjectPath addProjectPath();

/// Straight 10-node tetrahedra that share no nodes: element i is the unit corner moved i along x.
std::unique_ptr<TSmesh> makeLooseTets(int count);

} // namespace tessara::testing
