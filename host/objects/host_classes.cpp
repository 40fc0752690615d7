/*
 * Fills the application object's class registry with a creator for each class the host supplies,
 * all under the one stored version. Three mesh classes are registered here by name. The others are
 * private to their source files, so each family registers itself through a function.
 */
#include "host/objects/host_classes.h"

#include "host/objects/class_families.h"
#include "host/objects/mesh.h"
#include "host/objects/mesh_parts.h"

namespace tessara::host {

void registerHostClasses(TSQel& qel) {
    setTheQel(&qel);
    TSClassRegistry& registry = *qel.getClassRegistry();
    registerInterfaceProvider(registry);
    registry.registerClass(ClassId::MeshNode, creatorOf<MeshNode>, kStoredVersion);
    registry.registerClass(ClassId::MeshElement, creatorOf<MeshElement>, kStoredVersion);
    registry.registerClass(ClassId::Mesh, creatorOf<Mesh>, kStoredVersion);
    registerMeshReference(registry);
    registerMeshRequest(registry);
    registerLoadsAndSupports(registry);
    registerLoadTable(registry);
    registerMaterialAndTemperatures(registry);
    registerResultSets(registry);
    registerSolutionHolders(registry);
    registerAnswers(registry);
}

} // namespace tessara::host
