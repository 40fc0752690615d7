/*
 * Replaces the global operators new and delete so that a test can make one chosen allocation fail.
 * Each form of new goes through allocate, which first asks failsNow whether the countdown has run
 * out; the throwing forms turn a null result into std::bad_alloc and the others return it. The
 * countdown belongs to the thread that called failAllocationAfter, so that same thread has to ask
 * allocationHasFailed.
 */
#include "tests/support/allocation/failing_allocator.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <unistd.h>

namespace tessara::testing {
namespace {

// Only the thread and the process that asked are counted: the tetrahedron kit works in a child of its own.
thread_local long allocationsLeft = -1;
// A fork copies the calling thread's variables, countdown included, so the process id is what
// tells the child from the process that asked.
thread_local pid_t countedProcess = 0;
thread_local bool failed = false;

} // namespace

void failAllocationAfter(long allocations) {
    allocationsLeft = allocations;
    countedProcess = getpid();
    // A negative count keeps the last answer, so a test can switch the countdown off first and
    // then ask whether the failure happened.
    if (allocations >= 0)
        failed = false;
}

bool allocationHasFailed() {
    return failed;
}

} // namespace tessara::testing

namespace {

/// Whether the next allocation is the one that is to fail.
bool failsNow() {
    using namespace tessara::testing;
    // With a count of 2, two allocations succeed and the third finds 0 and fails. That leaves -1,
    // so later ones succeed again. The decrement comes last so that allocations in another process
    // do not use up the count.
    if (allocationsLeft >= 0 && getpid() == countedProcess && allocationsLeft-- == 0) {
        failed = true;
        return true;
    }
    return false;
}

void* allocate(std::size_t size, std::size_t alignment) noexcept {
    if (failsNow())
        return nullptr;
    // malloc may return null for a size of zero, which allocateOrThrow would take for a failure.
    size = size == 0 ? 1 : size;
    // The forms without an alignment pass 0 and end here, as malloc already aligns for
    // std::max_align_t.
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc traditionally requires:
    // 100 bytes at 64 become 128.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment) {
    if (void* storage = allocate(size, alignment))
        return storage;
    throw std::bad_alloc();
}

} // namespace

// Every form of the global allocator is replaced, so that no block is taken by one allocator and given back to
// another: a library may use any of them.
void* operator new(std::size_t size) {
    return allocateOrThrow(size, 0);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}

// Both malloc and aligned_alloc give blocks that free takes back, so the forms of delete below can
// ignore size and alignment. Null is allowed too.
void operator delete(void* storage) noexcept {
    std::free(storage);
}
void operator delete[](void* storage) noexcept {
    std::free(storage);
}
void operator delete(void* storage, std::size_t) noexcept {
    std::free(storage);
}
void operator delete[](void* storage, std::size_t) noexcept {
    std::free(storage);
}
void operator delete(void* storage, std::align_val_t) noexcept {
    std::free(storage);
}
void operator delete[](void* storage, std::align_val_t) noexcept {
    std::free(storage);
}
void operator delete(void* storage, std::size_t, std::align_val_t) noexcept {
    std::free(storage);
}
void operator delete[](void* storage, std::size_t, std::align_val_t) noexcept {
    std::free(storage);
}
void operator delete(void* storage, const std::nothrow_t&) noexcept {
    std::free(storage);
}
void operator delete[](void* storage, const std::nothrow_t&) noexcept {
    std::free(storage);
}
void operator delete(void* storage, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(storage);
}
void operator delete[](void* storage, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(storage);
}
