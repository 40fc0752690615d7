#include "framework/event_dispatcher_imp.h"

#include "interfaces/console.h"
#include "interfaces/events.h"
#include "interfaces/host_events.h"

#include <algorithm>

namespace tessara {
namespace {

bool inRange(EventKind kind) {
    return static_cast<int>(kind) >= 0 && static_cast<int>(kind) < kEventKindCount;
}

template <class Event>
std::unique_ptr<TSEvent> copyAs(const TSEvent& event) {
    const auto* typed = dynamic_cast<const Event*>(&event);
    return typed ? std::make_unique<Event>(*typed) : nullptr;
}

/// Null for a kind without a class, and for an event that is not of its kind's class.
std::unique_ptr<TSEvent> cloneEvent(const TSEvent& event) {
    switch (event.kind()) {
    case EventKind::Database:
        return copyAs<TSDatabaseEvent>(event);
    case EventKind::Object:
        return copyAs<TSObjectEvent>(event);
    case EventKind::Host2:
        return copyAs<TSEvent2>(event);
    case EventKind::Host3:
        return copyAs<TSEvent3>(event);
    case EventKind::Host5:
        return copyAs<TSEvent5>(event);
    case EventKind::Host6:
        return copyAs<TSEvent6>(event);
    case EventKind::Group:
        return copyAs<TSGroupEvent>(event);
    case EventKind::Host8:
        return copyAs<TSEvent8>(event);
    case EventKind::Part:
        return copyAs<TSPartEvent>(event);
    case EventKind::SecondTable:
        return copyAs<TSSecondTableEvent>(event);
    case EventKind::Host11:
        return copyAs<TSEvent11>(event);
    case EventKind::Host12:
        return copyAs<TSEvent12>(event);
    case EventKind::CurrentDatabase:
        return copyAs<TSCurrentDatabaseEvent>(event);
    }
    return nullptr;
}

/// Keeps a flag on for a scope, however that ends.
class RaisedFlag {
public:
    explicit RaisedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    RaisedFlag(const RaisedFlag&) = delete;
    RaisedFlag& operator=(const RaisedFlag&) = delete;
    ~RaisedFlag() { flag_ = false; }

private:
    bool& flag_;
};

} // namespace

bool TSEventDispatcherImp::addHandler(EventKind kind, EventHandler handler) {
    if (!inRange(kind) || !handler)
        return false;
    handlersOf(kind).push_back(handler);
    return true;
}

bool TSEventDispatcherImp::removeHandler(EventKind kind, EventHandler handler) {
    if (!inRange(kind))
        return false;
    if (dispatching_) {
        pendingRemovals_.append({kind, handler});
        return true;
    }
    std::vector<EventHandler>& handlers = handlersOf(kind);
    const auto found = std::ranges::find(handlers, handler);
    if (found == handlers.end())
        return false;
    handlers.erase(found);
    return true;
}

bool TSEventDispatcherImp::fire(EventKind kind, TSEvent& event, Delivery delivery) {
    applyPendingRemovals();
    if (suspended_ || !inRange(kind))
        return false;
    if (delivery == Delivery::Immediate) {
        deliver(kind, event);
        return true;
    }

    std::unique_ptr<TSEvent> copy = cloneEvent(event);
    if (!copy) {
        qel_.getConsole()->print("UNKNOWN EVENT TYPE BEING CLONED!\n");
        return true;
    }
    queue_.push_back({kind, std::move(copy)});
    if (!dispatching_)
        drainQueue();
    return true;
}

void TSEventDispatcherImp::applyPendingRemovals() {
    if (dispatching_)
        return;
    for (const Removal& removal : pendingRemovals_)
        removeHandler(removal.kind, removal.handler);
    pendingRemovals_.setCount(0);
}

void TSEventDispatcherImp::deliver(EventKind kind, TSEvent& event) {
    // Handlers may add and remove handlers; those of the moment get the event.
    const std::vector<EventHandler> snapshot = handlersOf(kind);
    for (const EventHandler handler : snapshot)
        handler(event);
}

void TSEventDispatcherImp::drainQueue() {
    const RaisedFlag dispatching(dispatching_);
    while (!queue_.empty()) {
        const QueuedEvent next = std::move(queue_.front());
        queue_.pop_front();
        deliver(next.kind, *next.event);
    }
}

} // namespace tessara
