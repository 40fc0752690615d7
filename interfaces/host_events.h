/*
 * Each concrete event passes a fixed EventKind to its base, so a kind and its payload type cannot
 * drift apart. The payload is set at construction and has getters only, while the two flags of
 * TSFlaggedEvent stay writable afterwards. The events of kinds Host11 and Host12 derive from
 * TSEvent directly and so have no flags.
 */
#pragma once

#include "interfaces/event_dispatcher.h"
#include "interfaces/value_key.h"

#include <array>
#include <cstdint>

// Events that the dispatcher carries for the host, which alone gives their fields a meaning.
// A text is not copied with a queued event: it must outlive the delivery.

namespace tessara {

class TSFlaggedEvent : public TSEvent {
public:
    using TSEvent::TSEvent;

    bool flag0() const { return flag0_; }
    bool flag1() const { return flag1_; }
    void setFlag0(bool on) { flag0_ = on; }
    void setFlag1(bool on) { flag1_ = on; }

private:
    // No constructor here takes the flags: both start false until a setter is called.
    bool flag0_ = false;
    bool flag1_ = false;
};

class TSEvent2 : public TSFlaggedEvent {
public:
    using Record = std::array<std::uint32_t, 4>;

    explicit TSEvent2(const Record& record) : TSFlaggedEvent(EventKind::Host2), record_(record) {}

    Record getRecord() const { return record_; }

private:
    Record record_;
};

// With the kind as a template argument, text events of different kinds are distinct types that do
// not convert to each other.
template <EventKind Kind>
class TSTextEvent : public TSFlaggedEvent {
public:
    explicit TSTextEvent(const char* text) : TSFlaggedEvent(Kind), text_(text) {}

    const char* getText() const { return text_; }

private:
    const char* text_;
};

using TSEvent3 = TSTextEvent<EventKind::Host3>;
using TSEvent6 = TSTextEvent<EventKind::Host6>;

class TSEvent5 : public TSTextEvent<EventKind::Host5> {
public:
    TSEvent5(const char* text, std::uint32_t value) : TSTextEvent(text), value_(value) {}

    std::uint32_t getValue() const { return value_; }

private:
    std::uint32_t value_;
};

class TSEvent8 : public TSFlaggedEvent {
public:
    TSEvent8(ValueKey key, std::uint32_t value) : TSFlaggedEvent(EventKind::Host8), key_(key), value_(value) {}

    ValueKey getKey() const { return key_; }
    std::uint32_t getValue() const { return value_; }

private:
    ValueKey key_;
    std::uint32_t value_;
};

class TSEvent11 : public TSEvent {
public:
    using Matrix = std::array<std::array<double, 4>, 4>;

    TSEvent11(const std::array<std::uint32_t, 3>& values, const Matrix& matrix)
        : TSEvent(EventKind::Host11), values_(values), matrix_(matrix) {}

    std::uint32_t getValue1() const { return values_[0]; }
    // Refers into the event, so a receiver that needs the matrix after the event is gone must copy
    // it.
    const Matrix& getMatrix() const { return matrix_; }
    std::uint32_t getValue2() const { return values_[1]; }
    std::uint32_t getValue3() const { return values_[2]; }

private:
    // The getters count from 1, the array from 0: with {7, 8, 9}, getValue2() gives 8.
    std::array<std::uint32_t, 3> values_;
    Matrix matrix_;
};

class TSEvent12 : public TSEvent {
public:
    TSEvent12() : TSEvent(EventKind::Host12) {}
};

} // namespace tessara
