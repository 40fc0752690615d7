#pragma once

// The tree that holds the parent and child relations of a database's objects, and the handle that locks it.

#include "interfaces/database.h"
#include "interfaces/persistent_object.h"
#include "interfaces/value_key.h"

#include <cstdint>

namespace tessara {

/// The id of the tree's root node, under which the drawings hang.
inline constexpr ObjectId kStructureRoot = 0;
/// Matches every class in a query.
inline constexpr ClassId kAnyClass = ClassId::None;

struct IdListDifference {
    TSIdList added;
    TSIdList removed;
};

/// A tree of object ids, each with a class. An id that it does not hold has no relatives.
class TSStructureBase : public TSPersistentObject {
public:
    using TSPersistentObject::TSPersistentObject;

    /// Copies an object, with all that hangs below it, under a new parent. Answers the copy's id; 0 when none was made.
    virtual ObjectId copyObject(ObjectId id, ObjectId newParent) = 0;
    virtual bool copyObjectInto(ObjectId id, ObjectId newParent) = 0;
    /// Whether two objects belong to the same part; also true when neither belongs to any.
    virtual bool sameKey(ObjectId first, ObjectId second) const = 0;
    /// The part reference of the prototype to which a model, environment, load or support belongs; else (0, 0).
    virtual ValueKey keyOf(ObjectId id) const = 0;

    /// Links an object under a parent, taking it from any other; one that the tree knows keeps its class.
    /// False when the parent is unknown, the object itself or one of its descendants.
    virtual bool addChild(ObjectId id, ClassId classId, ObjectId parent) = 0;
    /// Forgets an object and its descendants. They stay in the database.
    virtual bool removeObject(ObjectId id) = 0;
    /// The subtree stays known, but is not stored: link it again before the transaction ends.
    virtual bool unlinkChild(ObjectId id, ObjectId parent) = 0;
    /// The ancestors of a class, nearest first, then the descendants.
    virtual TSIdList relativesOfClass(ObjectId id, ClassId classId) const = 0;
    /// In the order in which they were linked.
    virtual TSIdList childrenOfClass(ObjectId id, ClassId classId) const = 0;
    /// The parent alone, or an empty list.
    virtual TSIdList parentOfClass(ObjectId id, ClassId classId) const = 0;
    /// What turns the first list into the second.
    virtual IdListDifference diffIdLists(const TSIdList& first, const TSIdList& second) const = 0;
    virtual bool setClassOf(ObjectId id, ClassId classId) = 0;
    virtual bool canLink(ClassId child, ClassId parent) const = 0;
};

/// The current database's handle on its tree. Every caller gets the same one, and none may delete it.
class TSViewBase : public TSObjectBase {
public:
    TSViewBase() : TSObjectBase(ClassId::ViewBase) {}

    /// The tree's operations of the same names, with the lock and, for a copy, the transaction that they need.
    virtual ObjectId copyObject(ObjectId id, ObjectId newParent) = 0;
    virtual bool copyObjectInto(ObjectId id, ObjectId newParent) = 0;
    virtual bool sameKey(ObjectId first, ObjectId second) = 0;
    virtual ValueKey keyOf(ObjectId id) = 0;

    virtual ObjectId getStructureId() const = 0;
    virtual void setStructureId(ObjectId id) = 0;
    /// Null when the database does not give the tree. The first lock of a database makes the tree, which takes an id.
    /// Locks nest; see StructureLock.
    virtual TSStructureBase* lockStructure(Access access) = 0;
    virtual void unlockStructure() = 0;
};

/// Null when no database is current or the validation service is not loaded.
inline TSViewBase* currentViewBase() {
    TSClassRegistry* registry = theQel() ? theQel()->getClassRegistry() : nullptr;
    return registry ? static_cast<TSViewBase*>(registry->create(ClassId::ViewBase)) : nullptr;
}

/// Holds the tree until its scope ends; empty when there is none.
class StructureLock {
public:
    explicit StructureLock(Access access, TSViewBase* view = currentViewBase())
        : view_(view), structure_(view ? view->lockStructure(access) : nullptr) {}
    StructureLock(const StructureLock&) = delete;
    StructureLock& operator=(const StructureLock&) = delete;
    ~StructureLock() {
        if (structure_)
            view_->unlockStructure();
    }

    explicit operator bool() const { return structure_ != nullptr; }
    TSStructureBase* operator->() const { return structure_; }
    TSStructureBase& operator*() const { return *structure_; }

private:
    TSViewBase* view_;
    TSStructureBase* structure_;
};

/// 0 for an empty list.
inline ObjectId firstId(const TSIdList& ids) {
    return ids.empty() ? 0 : ids.at(0);
}

// Queries of the current database's tree. They look no object up, so they also serve for one that is locked.

inline TSIdList childrenOf(ObjectId id, ClassId classId) {
    const StructureLock structure(Access::Read);
    return structure ? structure->childrenOfClass(id, classId) : TSIdList();
}

inline ObjectId childOf(ObjectId id, ClassId classId) {
    return firstId(childrenOf(id, classId));
}

inline ObjectId parentOf(ObjectId id, ClassId classId) {
    const StructureLock structure(Access::Read);
    return structure ? firstId(structure->parentOfClass(id, classId)) : 0;
}

} // namespace tessara
