#pragma once

#include "interfaces/app_object.h"
#include "interfaces/event_dispatcher.h"
#include "services/validation/view_base.h"

#include <map>

namespace tessara::validation {

/// Keeps a view base for every database that has been current. At most one table exists, from the service's start to
/// its end, and the functions below reach it; without one they answer null or do nothing.
class ViewBaseTable {
public:
    ViewBaseTable();
    ViewBaseTable(const ViewBaseTable&) = delete;
    ViewBaseTable& operator=(const ViewBaseTable&) = delete;
    ~ViewBaseTable();

    /// Makes the view of that database the current one; 0 selects none.
    void select(TSDatabaseKey key);
    /// Null when no database is current.
    ViewBase* currentView();
    /// The current database gets a new view when it is next asked for one.
    void dropCurrent();

private:
    ViewBase& add(TSDatabaseKey key);

    /// False while the table does not know which database is current.
    bool synced_ = false;
    TSDatabaseKey currentKey_ = 0;
    std::map<TSDatabaseKey, ViewBase> views_;
};

/// The branches of the current database; null only when there is none, or no table.
BranchList* currentBranchList();

/// The creator of ClassId::ViewBase: the current view, which stays the table's.
TSObjectBase* createViewBase();

/// The handler of EventKind::CurrentDatabase.
void onDatabaseChanged(TSEvent& event);
/// The handler of EventKind::Database.
void onDatabaseLifecycle(TSEvent& event);

} // namespace tessara::validation
