#include "framework/dbase.h"

namespace {

constexpr tessara::TypeLibrary TSWEBQELLib{tessara::makeGuid("5C6B9480-A5F1-11D0-B708-080036BFF902"),
                                           "TSWebQel 1.0 Type Library"};

constexpr tessara::ClassRegistration kRegistration{
    .clsid = tessara::CLSID_TSDbase,
    .description = "TSDbase Class",
    .progId = "TSDbase.1",
    .versionIndependentProgId = "TSDbase",
    .threadingModel = "Apartment",
    .programmable = true,
    .typeLibrary = TSWEBQELLib,
};

} // namespace

TS_SERVER_ENTRY_POINTS(tessara::TSDbase, kRegistration)
