#pragma once

#include "interfaces/events.h"

#include <string>
#include <utility>

namespace tessara::testing {

/// Records the framework's own events as text, such as "added 1;changed 1;".
class EventLog {
public:
    explicit EventLog(TSEventDispatcher& dispatcher) {
        text_.clear();
        for (const EventKind kind : {EventKind::Database, EventKind::Object, EventKind::Group, EventKind::SecondTable,
                                     EventKind::CurrentDatabase})
            dispatcher.addHandler(kind, [](TSEvent& event) { text_ += describe(event) + ";"; });
    }

    /// What has been heard since the last call.
    std::string take() const { return std::exchange(text_, {}); }

private:
    template <class Event>
    static std::string change(const Event& event) {
        const char* verb = event.added()     ? "added "
                           : event.removed() ? "removed "
                           : event.changed() ? "changed "
                                             : "doomed ";
        return verb + std::to_string(event.getId());
    }

    static std::string describe(const TSEvent& event) {
        if (const auto* object = dynamic_cast<const TSObjectEvent*>(&event))
            return change(*object);
        if (const auto* second = dynamic_cast<const TSSecondTableEvent*>(&event))
            return "second " + change(*second) + " " + std::to_string(second->getWordA()) + " " +
                   std::to_string(second->getWordB());
        if (const auto* group = dynamic_cast<const TSGroupEvent*>(&event))
            return "group " + group->getName();
        if (const auto* current = dynamic_cast<const TSCurrentDatabaseEvent*>(&event))
            return std::string(current->getKeys().previous ? "key" : "none") + " to " +
                   (current->getKeys().next ? "key" : "none");
        const auto& database = dynamic_cast<const TSDatabaseEvent&>(event);
        return database.willLoad()     ? "willLoad"
               : database.wasLoaded()  ? "wasLoaded"
               : database.willUnload() ? "willUnload"
                                       : "wasUnloaded";
    }

    static inline std::string text_;
};

} // namespace tessara::testing
