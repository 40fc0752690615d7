#include "services/results/hierarchy/class_groups.h"

#include "interfaces/events.h"
#include "interfaces/hierarchy.h"

namespace tessara::hierarchy {

void syncClassGroups(TSEvent& event) {
    const auto& change = static_cast<const TSObjectEvent&>(event);
    const char* group = groupOfClass(change.getClassId());
    TSDatabase* database = currentDatabase();
    if (!group || !database || !(change.added() || change.removed()))
        return;
    TSIdList members;
    database->getGroup(group, members);
    if (change.added())
        members.addUnique(change.getId());
    else
        members.remove(change.getId());
    database->setGroup(group, members);
}

} // namespace tessara::hierarchy
