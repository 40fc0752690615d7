#include "services/results/hierarchy/hierarchy_service.h"

#include "interfaces/events.h"
#include "services/results/hierarchy/kind.h"

#include <cstdio>

namespace tessara::hierarchy {
namespace {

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

} // namespace

HRESULT TSHierarchyService::OnInit(HWND, TSQel* pTSQel) {
    if (!pTSQel)
        return E_POINTER;
    return guarded([&] {
        setTheQel(pTSQel);
        TSClassRegistry& registry = *pTSQel->getClassRegistry();
        registerProject(registry);
        registerModel(registry);
        registerEnvironment(registry);
        registerValidationItem(registry);
        registerResult(registry);
        registerPrototype(registry);
        registerPlot(registry);
        registerDrawing(registry);
        pTSQel->getEventDispatcher()->addHandler(EventKind::Object, syncClassGroups);
        return S_OK;
    });
}

HRESULT TSHierarchyService::GetDescription(char* lpszVersion) {
    if (lpszVersion)
        std::snprintf(lpszVersion, kDescriptionSize, "TSHierarchy Service: %s %s", __DATE__, __TIME__);
    return S_OK;
}

} // namespace tessara::hierarchy
