#pragma once

#include "interfaces/database_access.h"
#include "interfaces/dbase.h"
#include "interfaces/qel.h"

#include <functional>
#include <string>
#include <vector>

namespace tessara::testing {

/// A running engine with an empty current database, for as long as the object lives; one at a time.
/// It is theQel() of the test program, and its console is captured instead of printed.
class LiveQel {
public:
    struct Options {
        /// Loaded in this order, as a service list would. Name their servers under LOADS in the suite's CMakeLists.txt.
        std::vector<CLSID> services = {};
        /// Runs after the services have started and before the database opens: the moment for a host to set its model
        /// layer and register its classes.
        std::function<void(TSQel&)> prepareHost = {};
    };

    LiveQel() : LiveQel(Options{}) {}
    /// Throws std::runtime_error when the engine or a service does not start.
    explicit LiveQel(const Options& options);
    LiveQel(const LiveQel&) = delete;
    LiveQel& operator=(const LiveQel&) = delete;

    TSQel& qel() const { return *qel_; }
    ITSDbase& dbase() const { return *dbase_; }
    TSDatabase& database() const { return *qel_->getDatabase(); }
    TSClassRegistry& registry() const { return *qel_->getClassRegistry(); }
    TSEventDispatcher& dispatcher() const { return *qel_->getEventDispatcher(); }

    /// An empty value removes the variable.
    void set(const char* name, const std::string& value) const { database().setVariable(name, value.c_str(), false); }

    /// What the console has printed since the last call.
    std::string takeOutput() { return std::exchange(output_, {}); }

    /// Discards the database and makes a new, empty one current.
    void newDatabase() const;
    /// Saves the database and loads it back; false when either fails.
    bool saveAndReload() const;

private:
    std::string output_;
    ComPtr<ITSDbase> dbase_;
    TSQel* qel_ = nullptr;
};

} // namespace tessara::testing
