#include "framework/object_copy.h"

#include "framework/base/memory_archive.h"

namespace tessara {

std::unique_ptr<TSPersistentObject> createPersistent(TSClassRegistry& registry, ClassId classId) {
    // The view base is shared: a damaged file that names its class must not get it deleted.
    if (classId == ClassId::ViewBase)
        return nullptr;
    std::unique_ptr<TSObjectBase> object(registry.create(classId));
    if (!dynamic_cast<TSPersistentObject*>(object.get()))
        return nullptr;
    return std::unique_ptr<TSPersistentObject>(static_cast<TSPersistentObject*>(object.release()));
}

bool copyObjectState(const TSClassRegistry& registry, const TSPersistentObject& source, TSPersistentObject& target) {
    target.stamp(source.database(), source.objectId());
    // One archive for each copy, since an object's save or load may itself lead to a copy.
    TSMemoryArchive archive;
    return source.save(archive) && target.load(archive, registry.classVersion(source.classId())) && !archive.failed();
}

std::unique_ptr<TSPersistentObject> cloneObject(TSClassRegistry& registry, const TSPersistentObject& source) {
    std::unique_ptr<TSPersistentObject> clone = createPersistent(registry, source.classId());
    if (!clone || !copyObjectState(registry, source, *clone))
        return nullptr;
    return clone;
}

} // namespace tessara
