/*
 * Carries the facts of an engine event from the code that fires it to the handlers of its kind.
 * Each class here hands its fixed EventKind to the TSEvent base, so a handler, which receives a
 * plain TSEvent&, can check kind() and then cast to the matching class. TSEventDispatcher::fire()
 * takes the kind as a separate argument, so the sender must pass the one that belongs to the
 * class. The events hold ids, keys and flags rather than pointers to objects, and a handler that
 * needs the object looks it up itself.
 */
#pragma once

#include "interfaces/class_id.h"
#include "interfaces/event_dispatcher.h"
#include "interfaces/id_list.h"
#include "interfaces/value_key.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace tessara {

/// A database is loaded or cleared.
class TSDatabaseEvent : public TSEvent {
public:
    // One event holds one phase, so exactly one of the four queries below answers true.
    enum class Phase { WillLoad, WillUnload, WasLoaded, WasUnloaded };

    explicit TSDatabaseEvent(Phase phase) : TSEvent(EventKind::Database), phase_(phase) {}

    bool willLoad() const { return phase_ == Phase::WillLoad; }
    bool willUnload() const { return phase_ == Phase::WillUnload; }
    bool wasLoaded() const { return phase_ == Phase::WasLoaded; }
    bool wasUnloaded() const { return phase_ == Phase::WasUnloaded; }

private:
    Phase phase_;
};

/// Something happens to an object of the main table.
class TSObjectEvent : public TSEvent {
public:
    // The flags are independent and start false; nothing here stops a sender from setting several
    // or none. With {.changed = true}, changed() is true and the other four queries are false.
    struct Flags {
        bool added = false;
        bool willRemove = false;
        bool hostFlag = false;
        bool removed = false;
        bool changed = false;
    };

    TSObjectEvent(ObjectId id, ClassId classId, Flags flags)
        : TSEvent(EventKind::Object), id_(id), classId_(classId), flags_(flags) {}

    ObjectId getId() const { return id_; }
    ClassId getClassId() const { return classId_; }
    bool added() const { return flags_.added; }
    bool willRemove() const { return flags_.willRemove; }
    bool hostFlag() const { return flags_.hostFlag; }
    bool removed() const { return flags_.removed; }
    bool changed() const { return flags_.changed; }
    // Id and class can be rewritten after construction, but the flags cannot.
    void setId(ObjectId id) { id_ = id; }
    void setClassId(ClassId classId) { classId_ = classId; }

private:
    ObjectId id_;
    ClassId classId_;
    Flags flags_;
};

/// The group "visible" was set.
class TSGroupEvent : public TSEvent {
public:
    explicit TSGroupEvent(std::string name) : TSEvent(EventKind::Group), name_(std::move(name)) {}

    // The reference lives no longer than the event, so a handler that keeps the name must copy it.
    const std::string& getName() const { return name_; }

private:
    std::string name_;
};

/// The host modified or erased a part.
class TSPartEvent : public TSEvent {
public:
    // Sets the key alone. The sender calls setModified() or setErased() before firing, or handlers
    // see neither.
    explicit TSPartEvent(ValueKey key = {}) : TSEvent(EventKind::Part), key_(key) {}

    bool modified() const { return modified_; }
    bool erased() const { return erased_; }
    ValueKey getKey() const { return key_; }
    void setModified(bool on) { modified_ = on; }
    void setErased(bool on) { erased_ = on; }
    void setKey(ValueKey key) { key_ = key; }

private:
    ValueKey key_;
    bool modified_ = false;
    bool erased_ = false;
};

/// Something happens to an object of the second table. Words A and B are its TSPersistentObject::eventWords().
class TSSecondTableEvent : public TSEvent {
public:
    struct Flags {
        bool added = false;
        bool hostFlag1 = false;
        // A whole byte, handed on unchanged, unlike the yes-or-no flags around it.
        std::uint8_t hostByte = 0;
        bool removed = false;
        bool changed = false;
    };

    // The order of the words matters: words[0] is answered by getWordA(), words[1] by getWordB().
    TSSecondTableEvent(ObjectId id, ClassId classId, std::array<std::uint32_t, 2> words, Flags flags)
        : TSEvent(EventKind::SecondTable), id_(id), classId_(classId), words_(words), flags_(flags) {}

    ObjectId getId() const { return id_; }
    ClassId getClassId() const { return classId_; }
    std::uint32_t getWordA() const { return words_[0]; }
    std::uint32_t getWordB() const { return words_[1]; }
    bool added() const { return flags_.added; }
    bool hostFlag1() const { return flags_.hostFlag1; }
    std::uint8_t hostByte() const { return flags_.hostByte; }
    bool removed() const { return flags_.removed; }
    bool changed() const { return flags_.changed; }
    void setId(ObjectId id) { id_ = id; }
    void setClassId(ClassId classId) { classId_ = classId; }
    void setWordA(std::uint32_t word) { words_[0] = word; }
    void setWordB(std::uint32_t word) { words_[1] = word; }

private:
    ObjectId id_;
    ClassId classId_;
    std::array<std::uint32_t, 2> words_;
    Flags flags_;
};

/// Another database is about to become current; while the handlers run, none is.
class TSCurrentDatabaseEvent : public TSEvent {
public:
    // Named fields keep two keys of the same type from being swapped unnoticed at the call.
    struct Keys {
        std::uint32_t previous = 0;
        std::uint32_t next = 0;
    };

    explicit TSCurrentDatabaseEvent(Keys keys) : TSEvent(EventKind::CurrentDatabase), keys_(keys) {}

    Keys getKeys() const { return keys_; }

private:
    Keys keys_;
};

} // namespace tessara
