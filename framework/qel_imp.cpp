#include "framework/qel_imp.h"

#include "interfaces/app_object.h"
#include "interfaces/class_registry.h"
#include "interfaces/console.h"
#include "interfaces/database.h"
#include "interfaces/event_dispatcher.h"
#include "interfaces/host_model.h"
#include "interfaces/service_manager.h"

namespace tessara {
namespace {

/// A component stays reachable while its destructor runs: the handlers and services that it calls ask for it.
template <class Component>
void destroy(Component*& component) {
    delete component;
    component = nullptr;
}

} // namespace

TSQelImp::TSQelImp() {
    CoInitialize();
}

// The services end after the database and the registry, and while they can still remove handlers and print.
TSQelImp::~TSQelImp() {
    destroy(database_);
    destroy(appObject_);
    destroy(classRegistry_);
    destroy(highlighter_);
    destroy(modelLayer_);
    destroy(placeholder_);
    destroy(serviceManager_);
    destroy(eventDispatcher_);
    destroy(console_);
    CoUninitialize();
}

} // namespace tessara
