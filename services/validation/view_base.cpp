#include "services/validation/view_base.h"

#include "interfaces/database_access.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace tessara::validation {
namespace {

/// A variable that names a lost object stands: a new, empty tree would hide the loss.
ObjectId findOrMakeStructure(TSDatabase& database) {
    if (const auto stored = readVariable(kStructureVariable, &database))
        return static_cast<ObjectId>(std::strtol(stored->c_str(), nullptr, 10));
    auto structure = createObject<TSStructureBase>(ClassId::ViewStructure);
    if (!structure)
        return 0;
    // The variable comes first: a handler that hears of the addition may ask for the tree, and must not make another.
    const std::string id = std::to_string(static_cast<std::int32_t>(database.nextId()));
    database.setVariable(kStructureVariable, id.c_str(), true);
    return addObject(std::move(structure), Lifetime::Persistent, &database);
}

} // namespace

ObjectId ViewBase::copyObject(ObjectId id, ObjectId newParent) {
    const Transaction transaction;
    const StructureLock structure(Access::Write, this);
    return structure ? structure->copyObject(id, newParent) : 0;
}

bool ViewBase::sameKey(ObjectId first, ObjectId second) {
    const StructureLock structure(Access::Read, this);
    return structure && structure->sameKey(first, second);
}

ValueKey ViewBase::keyOf(ObjectId id) {
    const StructureLock structure(Access::Read, this);
    return structure ? structure->keyOf(id) : ValueKey();
}

TSStructureBase* ViewBase::lockStructure(Access access) {
    if (lockCount_ == 0) {
        TSDatabase* database = currentDatabase();
        if (!database)
            return nullptr;
        if (structureId_ == 0)
            setStructureId(findOrMakeStructure(*database));
        TSPersistentObject* found = database->lookup(structureId_, access);
        if (!found)
            return nullptr;
        if (found->classId() != ClassId::ViewStructure) {
            found->release();
            return nullptr;
        }
        locked_ = static_cast<TSStructureBase*>(found);
    }
    ++lockCount_;
    return locked_;
}

void ViewBase::unlockStructure() {
    // The release fires an event whose handlers may lock the tree anew, so it comes last.
    if (lockCount_ > 0 && --lockCount_ == 0)
        std::exchange(locked_, nullptr)->release();
}

} // namespace tessara::validation
