#include "framework/object_table.h"

#include "framework/object_copy.h"

#include <utility>

// Objects call back into the database from their destructors and from load(). So an object is always taken out of the
// entries before it is deleted, and no entry is held across such a call.

namespace tessara {

using Lock = TSTableEntry::Lock;
using Pending = TSTableEntry::Pending;

TSPersistentObject* TSObjectTable::lookup(ObjectId id, Access access) {
    TSPersistentObject* object = find(id);
    if (object && access == Access::Read)
        return lockForReading(id);
    if (object && access == Access::Write && nesting_ > 0)
        return lockForWriting(id);
    return object;
}

ClassId TSObjectTable::release(ObjectId id) {
    const auto found = entries_.find(id);
    if (found == entries_.end())
        return ClassId::None;
    TSTableEntry& entry = found->second;

    if (entry.lock == Lock::Write) {
        entry.lock = Lock::None;
        if (entry.pending == Pending::Unchanged)
            entry.pending = Pending::Changed;
        return entry.object->classId();
    }
    if (entry.lock == Lock::Read && --entry.readCount == 0)
        entry.lock = Lock::None;
    return ClassId::None;
}

bool TSObjectTable::add(OwnedObject object, Lifetime lifetime) {
    begin();
    const ObjectId id = object->objectId();
    const bool accepted = !store_.find(id) && !entries_.contains(id);
    if (accepted)
        entries_[id] = {.object = std::move(object), .pending = Pending::Added, .lifetime = lifetime};
    commit();
    return accepted;
}

bool TSObjectTable::canRemove(ObjectId id) const {
    // Outside a transaction the removal begins one of its own, and that forgets the locks.
    return find(id) && (nesting_ == 0 || !isLocked(id));
}

ClassId TSObjectTable::remove(ObjectId id) {
    begin();
    ClassId classId = ClassId::None;
    if (canRemove(id)) {
        classId = find(id)->classId();
        if (TSTableEntry& entry = entries_[id]; entry.pending == Pending::Added)
            entries_.extract(id);
        else
            entry.pending = Pending::Removed;
    }
    commit();
    return classId;
}

void TSObjectTable::begin() {
    if (nesting_ == 0)
        forgetEntries();
    ++nesting_;
}

bool TSObjectTable::commit() {
    if (nesting_ == 0 || --nesting_ > 0)
        return true;
    // The entries end up holding all that is to be deleted, which waits until the store is complete.
    Entries entries = std::exchange(entries_, {});
    bool applied = true;
    for (auto& [id, entry] : entries)
        applied = apply(id, entry) && applied;
    for (auto& [id, entry] : entries)
        entry.object.reset();
    return applied;
}

void TSObjectTable::abort() {
    if (nesting_ > 0 && --nesting_ == 0)
        forgetEntries();
}

void TSObjectTable::closeTransactions() {
    nesting_ = 0;
    forgetEntries();
}

void TSObjectTable::clear() {
    forgetEntries();
    store_.clear();
    // The locks that the objects' destructors may have left.
    forgetEntries();
}

TSPersistentObject* TSObjectTable::find(ObjectId id) const {
    const auto found = entries_.find(id);
    if (found == entries_.end())
        return store_.find(id);
    const TSTableEntry& entry = found->second;
    if (entry.pending == Pending::Removed)
        return nullptr;
    return entry.object ? entry.object.get() : store_.find(id);
}

TSPersistentObject* TSObjectTable::lockForReading(ObjectId id) {
    TSTableEntry& entry = entries_[id];
    if (entry.lock == Lock::Write)
        return nullptr;
    entry.lock = Lock::Read;
    ++entry.readCount;
    return find(id);
}

TSPersistentObject* TSObjectTable::lockForWriting(ObjectId id) {
    if (isLocked(id))
        return nullptr;
    if (!entries_[id].object) {
        OwnedObject copy = cloneObject(*qel_.getClassRegistry(), *store_.find(id));
        if (!copy)
            return nullptr;
        entries_[id].object = std::move(copy);
    }
    TSTableEntry& entry = entries_[id];
    entry.lock = Lock::Write;
    return entry.object.get();
}

bool TSObjectTable::isLocked(ObjectId id) const {
    const auto found = entries_.find(id);
    return found != entries_.end() && found->second.lock != Lock::None;
}

bool TSObjectTable::apply(ObjectId id, TSTableEntry& entry) {
    switch (entry.pending) {
    case Pending::Added:
        return store_.put(id, entry.object, entry.lifetime);
    case Pending::Changed: {
        // The state is copied back, so that pointers to the stored object stay good.
        TSPersistentObject* stored = store_.find(id);
        return stored && copyObjectState(*qel_.getClassRegistry(), *entry.object, *stored);
    }
    case Pending::Removed:
        entry.object = store_.take(id);
        return true;
    case Pending::Unchanged:
        break;
    }
    return true;
}

void TSObjectTable::forgetEntries() {
    Entries().swap(entries_);
}

} // namespace tessara
