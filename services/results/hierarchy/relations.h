#pragma once

#include "interfaces/structure.h"

namespace tessara::hierarchy {

/// The place of one object in the current database's structure tree. An object that has not been added has none: its
/// id of 0 is that of the tree's root, whose children it must neither see nor change.
class Relations {
public:
    explicit Relations(const TSPersistentObject& object) : id_(object.objectId()) {}

    TSIdList children(ClassId classId) const { return id_ ? childrenOf(id_, classId) : TSIdList(); }
    ObjectId child(ClassId classId) const { return firstId(children(classId)); }
    ObjectId parent(ClassId classId) const { return id_ ? parentOf(id_, classId) : 0; }

    /// Whether links can be made at all.
    bool exist() const { return id_ != 0 && StructureLock(Access::Read); }

    /// Does nothing for the id 0.
    void link(ObjectId child, ClassId classId) const;
    /// Unlinks the children of the class `among` that are not wanted, and links the new ones as `classId`.
    void setChildren(const TSIdList& wanted, ClassId classId, ClassId among) const;
    void setChildren(const TSIdList& wanted, ClassId classId) const { setChildren(wanted, classId, classId); }
    /// Makes this the only child of its class, 0 for none. Another one is removed from the database and the tree.
    void replaceChild(ObjectId child, ClassId classId) const;

private:
    ObjectId id_;
};

} // namespace tessara::hierarchy
