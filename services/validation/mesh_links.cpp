/*
 * Follows and changes the links between prototypes, environments and meshes in the current
 * database. The queries turn a missing interface into 0, so one result can be fed to the next
 * query without a check in between. The changes detach an old user before they ask whether its
 * mesh has users left, because removal goes by the user count.
 */
#include "services/validation/mesh_links.h"

#include "interfaces/hierarchy.h"
#include "interfaces/mesh.h"
#include "interfaces/object_links.h"
#include "services/validation/object_interface.h"

namespace tessara::validation {
namespace {

ObjectId linkedObjectOf(ObjectId id, ClassId classId) {
    const auto link = queryObjectInterface<ITSObjectLink>(id);
    return link ? link->getLinkedObject(classId) : 0;
}

ObjectId addReferenceTo(ObjectId mesh) {
    auto object = createObject<TSPersistentObject>(ClassId::MeshReference);
    // The base mesh is set while the object is still held here, since addObject takes it over.
    if (const auto reference = queryInterface<ITSMeshReference>(object.get()))
        reference->setBaseMesh(mesh);
    return addObject(std::move(object));
}

void exchangeOwnedMesh(ObjectId owner, ObjectId oldMesh, ObjectId newMesh) {
    if (oldMesh == newMesh)
        return;
    const auto owned = queryObjectInterface<ITSOwnedObjects>(owner, Access::Write);
    if (!owned)
        return;
    // Either id may be 0, which skips its half: 5 and 0 only releases mesh 5, 0 and 8 only takes
    // over mesh 8.
    if (oldMesh != 0)
        owned->giveUpObject(oldMesh);
    // References and refinements are filed under the mesh class too, which is how ownedObjectOf
    // finds them for an environment.
    if (newMesh != 0)
        owned->setOwnedObject(newMesh, ClassId::Mesh);
}

void attachUser(ObjectId mesh, ObjectId user) {
    if (const auto users = queryObjectInterface<ITSMeshBuild>(mesh, Access::Write))
        users->attachUser(user);
}

void detachUser(ObjectId mesh, ObjectId user) {
    if (const auto users = queryObjectInterface<ITSMeshBuild>(mesh, Access::Write))
        users->detachUser(user);
}

bool hasUsers(ObjectId mesh) {
    const auto users = queryObjectInterface<ITSMeshBuild>(mesh);
    return users && users->getUserCount() > 0;
}

void removeIfUnused(ObjectId mesh) {
    if (mesh != 0 && !hasUsers(mesh))
        currentDatabase()->remove(mesh);
}

} // namespace

ObjectId linkedMeshOf(ObjectId environment) {
    return linkedObjectOf(environment, ClassId::Mesh);
}

ObjectId ownedObjectOf(ObjectId owner, ClassId classId) {
    const auto owned = queryObjectInterface<ITSOwnedObjects>(owner);
    return owned ? owned->getOwnedObject(classId) : 0;
}

ObjectId prototypeMeshOf(ObjectId prototypeOrEnvironment) {
    // An id that cannot be read as a prototype is taken for an environment, and its link to a
    // prototype is followed.
    const bool isPrototype = static_cast<bool>(lookupForRead<TSPrototype>(prototypeOrEnvironment));
    const ObjectId prototype =
        isPrototype ? prototypeOrEnvironment : linkedObjectOf(prototypeOrEnvironment, ClassId::Prototype);
    return ownedObjectOf(prototype, ClassId::Mesh);
}

ObjectId baseMeshOf(ObjectId mesh) {
    const auto reference = queryObjectInterface<ITSMeshReference>(mesh);
    return reference ? reference->getBaseMesh() : 0;
}

ObjectId loadMeshOf(ObjectId environment) {
    const ObjectId mesh = linkedMeshOf(environment);
    const auto reference = queryObjectInterface<ITSMeshReference>(mesh);
    // A reference that merely stands for its base mesh leads to the prototype's mesh; a refinement
    // is answered itself.
    return reference && reference->standsForBaseMesh() ? prototypeMeshOf(environment) : mesh;
}

void replacePrototypeMesh(ObjectId prototype, ObjectId environment, ObjectId newMesh) {
    const ObjectId oldMesh = prototypeMeshOf(prototype);
    // The prototype must own the new mesh before the reference is attached, as attachMeshReference
    // looks the mesh up through the prototype. With 0 the environment is not touched.
    exchangeOwnedMesh(prototype, oldMesh, newMesh);
    if (const ObjectId reference = newMesh != 0 ? addReferenceTo(newMesh) : 0)
        attachMeshReference(environment, reference);
    removeIfUnused(oldMesh);
}

void attachMeshReference(ObjectId environment, ObjectId reference) {
    const ObjectId mesh = prototypeMeshOf(environment);
    const ObjectId previous = ownedObjectOf(environment, ClassId::Mesh);
    const ObjectId previousMesh = baseMeshOf(previous);
    // If the prototype has no mesh either, the reference stays 0 and the environment just gives up
    // what it owned.
    if (reference == 0 && mesh != 0)
        reference = addReferenceTo(mesh);
    if (reference == previous)
        return;

    exchangeOwnedMesh(environment, previous, reference);
    // The new user is attached before the old mesh is tested. If reference 8 is the only user of
    // mesh 5 and 9 replaces it, the count goes from one to two and back to one, so mesh 5 stays.
    if (reference != 0)
        attachUser(mesh, reference);
    detachUser(previousMesh, previous);
    removeIfUnused(previousMesh);
}

void dropEnvironmentMesh(ObjectId environment) {
    const ObjectId mesh = linkedMeshOf(environment);
    // linkedMeshOf may fall back to the prototype's mesh, which is not the environment's to
    // remove.
    if (mesh == 0 || mesh == prototypeMeshOf(environment))
        return;
    // The base is read and the user detached while the mesh object still exists; it is removed
    // last.
    const ObjectId base = baseMeshOf(mesh);
    detachUser(base, mesh);
    removeIfUnused(base);
    currentDatabase()->remove(mesh);
}

} // namespace tessara::validation
