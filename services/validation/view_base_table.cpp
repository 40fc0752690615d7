#include "services/validation/view_base_table.h"

#include "interfaces/events.h"

namespace tessara::validation {
namespace {

ViewBaseTable* theTable = nullptr;

ViewBase* currentView() {
    return theTable ? theTable->currentView() : nullptr;
}

} // namespace

ViewBaseTable::ViewBaseTable() {
    theTable = this;
}

ViewBaseTable::~ViewBaseTable() {
    if (theTable == this)
        theTable = nullptr;
}

ViewBase& ViewBaseTable::add(TSDatabaseKey key) {
    return views_[key];
}

void ViewBaseTable::select(TSDatabaseKey key) {
    synced_ = true;
    currentKey_ = key;
    if (key != 0)
        add(key);
}

ViewBase* ViewBaseTable::currentView() {
    if (!synced_ && currentDatabase()) {
        const TSAppObject* application = theQel()->getAppObject();
        if (const TSDatabaseKey key = application ? application->getCurrentKey() : 0) {
            select(key);
            // The database may well have branches: the service started late, or the unloading was that of another one.
            views_.at(key).branchList().rebuildFromGroup();
        }
    }
    return currentKey_ != 0 ? &views_.at(currentKey_) : nullptr;
}

void ViewBaseTable::dropCurrent() {
    views_.erase(currentKey_);
    currentKey_ = 0;
    synced_ = false;
}

BranchList* currentBranchList() {
    ViewBase* view = currentView();
    return view ? &view->branchList() : nullptr;
}

TSObjectBase* createViewBase() {
    return currentView();
}

void onDatabaseChanged(TSEvent& event) {
    if (theTable)
        theTable->select(static_cast<const TSCurrentDatabaseEvent&>(event).getKeys().next);
}

void onDatabaseLifecycle(TSEvent& event) {
    const auto& phase = static_cast<const TSDatabaseEvent&>(event);
    if (phase.wasUnloaded() && theTable)
        theTable->dropCurrent();
    ViewBase* view = phase.willLoad() || phase.wasLoaded() ? currentView() : nullptr;
    if (!view)
        return;
    // A load replaces every id. The old ones are forgotten before it too, because no event follows one that fails.
    view->setStructureId(0);
    view->branchList().clear();
    if (phase.wasLoaded()) {
        view->branchList().rebuildFromGroup();
        view->branchList().refreshResults();
    }
}

} // namespace tessara::validation
