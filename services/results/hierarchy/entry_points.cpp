#include "services/results/hierarchy/hierarchy_service.h"

namespace {

constexpr tessara::ClassRegistration kRegistration{
    .clsid = tessara::CLSID_TSHierarchyService,
    .description = "TSHierarchyService Class",
    .progId = "TSHierarchyService.TSHierarchyService.1",
    .versionIndependentProgId = "TSHierarchyService.TSHierarchyService",
    .typeLibrary = {tessara::makeGuid("D79D7805-BCAC-11D0-A185-08003620D102"), "TSHIERARCHYLib"},
};

} // namespace

TS_SERVER_ENTRY_POINTS(tessara::hierarchy::TSHierarchyService, kRegistration)
