#pragma once

#include "framework/object_store.h"

#include <map>

namespace tessara {

/// What is known of one object since the last outermost transaction boundary.
struct TSTableEntry {
    enum class Lock { None, Read, Write };
    enum class Pending { Added, Changed, Removed, Unchanged };

    /// The object to be added, or the working copy; null when the stored object stands for the id.
    OwnedObject object;
    Lock lock = Lock::None;
    Pending pending = Pending::Unchanged;
    Lifetime lifetime = Lifetime::Persistent;
    int readCount = 0;
};

/// The locks and the nested transactions over one store. The store changes only at an outermost commit.
class TSObjectTable {
public:
    explicit TSObjectTable(TSQel& qel) : qel_(qel) {}

    const TSObjectStore& store() const { return store_; }

    TSPersistentObject* lookup(ObjectId id, Access access);
    /// The object's class when a write lock ends, else None.
    ClassId release(ObjectId id);
    /// Adds the object under the id it carries. False, and the object is deleted, when that id is in use.
    bool add(OwnedObject object, Lifetime lifetime);
    bool canRemove(ObjectId id) const;
    /// The class of the removed object, else None.
    ClassId remove(ObjectId id);

    void begin();
    bool commit();
    void abort();
    /// Aborts at every level.
    void closeTransactions();

    /// Deletes every object, committed or not. Open transactions stay open.
    void clear();

private:
    using Entries = std::map<ObjectId, TSTableEntry>;

    /// What the id stands for in the open transaction; null when it is absent or removed.
    TSPersistentObject* find(ObjectId id) const;
    TSPersistentObject* lockForReading(ObjectId id);
    TSPersistentObject* lockForWriting(ObjectId id);
    bool isLocked(ObjectId id) const;
    bool apply(ObjectId id, TSTableEntry& entry);
    void forgetEntries();

    TSQel& qel_;
    TSObjectStore store_;
    Entries entries_;
    int nesting_ = 0;
};

} // namespace tessara
