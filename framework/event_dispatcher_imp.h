#pragma once

#include "framework/array.h"
#include "interfaces/event_dispatcher.h"
#include "interfaces/qel.h"

#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace tessara {

class TSEventDispatcherImp final : public TSEventDispatcher {
public:
    explicit TSEventDispatcherImp(TSQel& qel) : qel_(qel) {}

    bool addHandler(EventKind kind, EventHandler handler) override;
    bool removeHandler(EventKind kind, EventHandler handler) override;
    void suspend() override { suspended_ = true; }
    void resume() override { suspended_ = false; }
    bool fire(EventKind kind, TSEvent& event, Delivery delivery) override;

private:
    struct QueuedEvent {
        EventKind kind;
        std::unique_ptr<TSEvent> event;
    };

    struct Removal {
        EventKind kind;
        EventHandler handler;
    };

    std::vector<EventHandler>& handlersOf(EventKind kind) { return handlers_[static_cast<int>(kind)]; }
    void applyPendingRemovals();
    void deliver(EventKind kind, TSEvent& event);
    void drainQueue();

    TSQel& qel_;
    std::array<std::vector<EventHandler>, kEventKindCount> handlers_;
    bool suspended_ = false;
    /// A queued event is being delivered.
    bool dispatching_ = false;
    std::deque<QueuedEvent> queue_;
    TSArray<Removal> pendingRemovals_;
};

} // namespace tessara
