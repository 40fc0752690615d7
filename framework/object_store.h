#pragma once

#include "interfaces/persistent_object.h"

#include <map>
#include <memory>

namespace tessara {

using OwnedObject = std::unique_ptr<TSPersistentObject>;

/// The committed objects of one table.
class TSObjectStore {
public:
    using Objects = std::map<ObjectId, OwnedObject>;

    TSPersistentObject* find(ObjectId id) const;
    /// Takes the object unless the id is in use.
    bool put(ObjectId id, OwnedObject& object, Lifetime lifetime);
    /// Null when the id is absent.
    OwnedObject take(ObjectId id);
    /// Deletes the objects in ascending id order. Each has left the store by the time its destructor runs.
    void clear();

    const Objects& objects(Lifetime lifetime) const {
        return lifetime == Lifetime::Transient ? transient_ : persistent_;
    }
    std::unique_ptr<TSObjectIterator> iterate(Lifetime lifetime) const;

private:
    Objects persistent_;
    Objects transient_;
};

} // namespace tessara
