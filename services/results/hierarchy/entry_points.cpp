#include "interfaces/service_object.h"
#include "services/results/hierarchy/class_groups.h"
#include "services/results/hierarchy/kind.h"

namespace tessara::hierarchy {
namespace {

/// The classes and the handler outlast OnTerm.
class TSHierarchyService final : public ServiceObject<> {
public:
    TSHierarchyService() : ServiceObject("TSHierarchy") {}

private:
    void start(TSQel& qel) override {
        TSClassRegistry& registry = *qel.getClassRegistry();
        registerProject(registry);
        registerModel(registry);
        registerEnvironment(registry);
        registerValidationItem(registry);
        registerResult(registry);
        registerPrototype(registry);
        registerPlot(registry);
        registerDrawing(registry);
        qel.getEventDispatcher()->addHandler(EventKind::Object, syncClassGroups);
    }
};

constexpr ClassRegistration kRegistration{
    .clsid = CLSID_TSHierarchyService,
    .description = "TSHierarchyService Class",
    .progId = "TSHierarchyService.TSHierarchyService.1",
    .versionIndependentProgId = "TSHierarchyService.TSHierarchyService",
    .typeLibrary = {makeGuid("D79D7805-BCAC-11D0-A185-08003620D102"), "TSHIERARCHYLib"},
};

} // namespace
} // namespace tessara::hierarchy

TS_SERVER_ENTRY_POINTS(tessara::hierarchy::TSHierarchyService, tessara::hierarchy::kRegistration)
