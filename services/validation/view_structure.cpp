#include "services/validation/view_structure.h"

#include "interfaces/database_access.h"
#include "interfaces/hierarchy.h"
#include "interfaces/loads.h"
#include "services/validation/object_copy.h"

namespace tessara::validation {

ObjectId TSViewStructure::copyObject(ObjectId id, ObjectId newParent) {
    const Transaction transaction;
    return copyByClass(id, newParent);
}

/// The way leads from a load to its environment, to its model, to its prototype; an object joins it where it stands.
ValueKey TSViewStructure::keyOf(ObjectId id) const {
    if (const auto condition = lookupForRead<TSBoundaryCondition>(id))
        id = condition->getOwner();
    if (lookupForRead<TSEnvironment>(id))
        id = firstId(parentOfClass(id, ClassId::Model));
    if (lookupForRead<TSModel>(id))
        id = firstId(relativesOfClass(id, ClassId::Prototype));
    const auto prototype = lookupForRead<TSPrototype>(id);
    return prototype ? prototype->getPartReference() : ValueKey();
}

} // namespace tessara::validation
