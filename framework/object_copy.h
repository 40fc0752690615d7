#pragma once

#include "interfaces/persistent_object.h"

#include <memory>

namespace tessara {

/// A new object of a class that a database can hold; null for any other class.
std::unique_ptr<TSPersistentObject> createPersistent(TSClassRegistry& registry, ClassId classId);

/// Gives the target the source's id, database and saved state. False when the state could not be saved or loaded.
bool copyObjectState(const TSClassRegistry& registry, const TSPersistentObject& source, TSPersistentObject& target);

/// Null when the class is not registered or the state could not be copied.
std::unique_ptr<TSPersistentObject> cloneObject(TSClassRegistry& registry, const TSPersistentObject& source);

} // namespace tessara
