#pragma once

// The host's classes are reached only through their interfaces, so each source file keeps its classes to itself.

#include "interfaces/class_registry.h"
#include "interfaces/object_base.h"

#include <cstdint>

namespace tessara::host {

/// The version of every stored form in this folder. A record of any other version fails to load.
inline constexpr std::int32_t kStoredVersion = 1;

/// The creator of a type that serves several class numbers.
template <class T, ClassId classId>
TSObjectBase* createWithClass() {
    return new T(classId);
}

template <class T, ClassId... classIds>
void registerUnderClasses(TSClassRegistry& registry) {
    (registry.registerClass(classIds, createWithClass<T, classIds>, kStoredVersion), ...);
}

void registerAnswers(TSClassRegistry& registry);
void registerInterfaceProvider(TSClassRegistry& registry);
void registerLoadTable(TSClassRegistry& registry);
void registerLoadsAndSupports(TSClassRegistry& registry);
void registerMaterialAndTemperatures(TSClassRegistry& registry);
void registerMeshReference(TSClassRegistry& registry);
void registerMeshRequest(TSClassRegistry& registry);
void registerResultSets(TSClassRegistry& registry);
void registerSolutionHolders(TSClassRegistry& registry);

} // namespace tessara::host
