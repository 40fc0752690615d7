#pragma once

// How the mesher reports memory that cannot be had. Storage is taken by the standard library and by the entity
// pools, which throw; the entry of each module catches the throw with `reportAllocationFailure` and turns it into a
// failure whose message names what could not be had, so that the trail tells a user why the run stopped. The work
// done before stays in place, as after any other failure of a step.

#include "mesher/foundation/status.h"

#include <array>
#include <cstddef>
#include <new>
#include <source_location>

namespace tessara::mesher {

/// What a failed allocation was for: the mesh entities are named apart, since a module's message names them.
enum class Allocated : unsigned char { Storage, MBPoint, MBE0, MBE1, MBE2, MBE3 };

inline constexpr std::size_t kAllocatedKinds = 6;

/// Thrown by an entity pool that cannot grow.
class EntityAllocationFailure : public std::bad_alloc {
public:
    explicit EntityAllocationFailure(Allocated what) : what_(what) {}
    Allocated allocated() const { return what_; }
    const char* what() const noexcept override { return "mesh entity allocation failed"; }

private:
    Allocated what_;
};

/// Thrown by a container that has put its own message on the trail already, so the module adds only its position.
class ReportedAllocationFailure : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "container allocation failed"; }
};

/// A message record of the trail.
struct AllocationMessage {
    const char* context = nullptr; ///< Null: a position record only.
    int number = 0;
    const char* text = "";
};

/// What a module reports when memory runs out inside it, for each kind of allocation. A kind left out reports as
/// Storage.
struct AllocationMessages {
    std::array<AllocationMessage, kAllocatedKinds> byKind{};

    /// The same context and number for every kind; `storage` also stands for the kinds not given.
    static constexpr AllocationMessages of(const char* context, int number, const char* storage) {
        AllocationMessages messages;
        for (AllocationMessage& message : messages.byKind)
            message = {context, number, storage};
        return messages;
    }
    constexpr AllocationMessages with(Allocated kind, AllocationMessage message) const {
        AllocationMessages messages = *this;
        messages.byKind[static_cast<std::size_t>(kind)] = message;
        return messages;
    }
    /// The same context and number as Storage, another text.
    constexpr AllocationMessages with(Allocated kind, const char* text) const {
        const AllocationMessage& storage = byKind[0];
        return with(kind, {storage.context, storage.number, text});
    }
    /// One message for every kind.
    static constexpr AllocationMessages of(const AllocationMessage& message) {
        return of(message.context, message.number, message.text);
    }
    const AllocationMessage& operator[](Allocated kind) const { return byKind[static_cast<std::size_t>(kind)]; }
};

/// Leaves the record of `messages` for what could not be had, and the position, and fails.
[[gnu::cold]] Status reportAllocationFailure(const AllocationMessages& messages, Allocated what,
                                             const std::source_location& where);

/// Runs the step of a module and turns a failed allocation inside it into a reported failure. Only the entries of
/// modules use this; inside a module a failed allocation goes up to the entry like any other throw.
template <class Step>
Status reportingAllocation(const AllocationMessages& messages, Step&& step,
                           const std::source_location& where = std::source_location::current()) {
    try {
        return static_cast<Step&&>(step)();
    } catch (const ReportedAllocationFailure&) {
        return fail(where);
    } catch (const EntityAllocationFailure& failure) {
        return reportAllocationFailure(messages, failure.allocated(), where);
    } catch (const std::bad_alloc&) {
        return reportAllocationFailure(messages, Allocated::Storage, where);
    }
}

/// Puts a container's own message on the trail and throws on, for the module to add its position.
[[noreturn, gnu::cold]] void
throwReportedAllocationFailure(const AllocationMessage& message,
                               const std::source_location& where = std::source_location::current());

} // namespace tessara::mesher
