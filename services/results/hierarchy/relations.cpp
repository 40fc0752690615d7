/*
 * Changes the tree links of one object, each change under a write lock. The two larger operations
 * finish through link, which takes its own lock while theirs is held, so the lock must allow
 * nesting.
 */
#include "services/results/hierarchy/relations.h"

namespace tessara::hierarchy {

void Relations::link(ObjectId child, ClassId classId) const {
    if (id_ == 0 || child == 0)
        return;
    if (const StructureLock structure{Access::Write})
        structure->addChild(child, classId, id_);
}

void Relations::setChildren(const TSIdList& wanted, ClassId classId, ClassId among) const {
    if (id_ == 0)
        return;
    const StructureLock structure(Access::Write);
    if (!structure)
        return;
    // With children 3 and 5 and wanted ids 5 and 8, 3 is unlinked, 8 is linked, and 5 keeps the
    // class it has.
    const IdListDifference difference = structure->diffIdLists(children(among), wanted);
    for (const ObjectId child : difference.removed)
        structure->unlinkChild(child, id_);
    for (const ObjectId child : difference.added)
        link(child, classId);
}

void Relations::replaceChild(ObjectId child, ClassId classId) const {
    const ObjectId old = this->child(classId);
    if (old == child)
        return;
    const StructureLock structure(Access::Write);
    if (!structure)
        return;
    if (old != 0) {
        currentDatabase()->remove(old);
        structure->removeObject(old);
    }
    link(child, classId);
}

} // namespace tessara::hierarchy
