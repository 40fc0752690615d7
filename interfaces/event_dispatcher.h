#pragma once

#include <cstdint>

namespace tessara {

/// Handlers may be added for every number below kEventKindCount; those named here have a class in events.h.
enum class EventKind : std::int32_t {
    Database = 0,
    Object = 1,
    Host2 = 2,
    Host3 = 3,
    Host5 = 5,
    Host6 = 6,
    Group = 7,
    Host8 = 8,
    Part = 9,
    SecondTable = 10,
    Host11 = 11,
    Host12 = 12,
    CurrentDatabase = 13,
};

inline constexpr int kEventKindCount = 20;

class TSEvent {
public:
    explicit TSEvent(EventKind kind) : kind_(kind) {}
    virtual ~TSEvent() = default;

    EventKind kind() const { return kind_; }

private:
    EventKind kind_;
};

using EventHandler = void (*)(TSEvent& event);

/// A queued event is copied and waits for the queued event under way, if any; an immediate one is delivered at once.
enum class Delivery { Queued = 0, Immediate = 1 };

/// Delivers events to the handlers of their kind, in the order in which those were added.
class TSEventDispatcher {
public:
    virtual ~TSEventDispatcher() = default;

    /// False for a kind out of range. A handler added twice runs twice.
    virtual bool addHandler(EventKind kind, EventHandler handler) = 0;
    /// False when the handler is absent. While a queued event is delivered, the removal waits for a later fire().
    virtual bool removeHandler(EventKind kind, EventHandler handler) = 0;

    /// Events fired while suspended are dropped. Suspensions are not counted: one resume() ends them all.
    virtual void suspend() = 0;
    virtual void resume() = 0;

    /// False when suspended or the kind is out of range.
    virtual bool fire(EventKind kind, TSEvent& event, Delivery delivery) = 0;
};

} // namespace tessara
