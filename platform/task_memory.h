#pragma once

// Task memory: the one allocator for everything that one library allocates and another frees.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>

namespace tessara {

/// Null when memory has run out.
inline void* taskAlloc(std::size_t bytes) {
    return std::malloc(bytes ? bytes : 1);
}
inline void* taskAllocZeroed(std::size_t bytes) {
    return std::calloc(bytes ? bytes : 1, 1);
}
/// Null, with the old block untouched, when memory has run out.
inline void* taskRealloc(void* block, std::size_t bytes) {
    return std::realloc(block, bytes ? bytes : 1);
}
inline void taskFree(void* block) {
    std::free(block);
}

struct TaskFree {
    void operator()(void* block) const { taskFree(block); }
};

/// Owns a block of task memory; `release` hands it to the receiver.
template <class T>
using TaskPtr = std::unique_ptr<T, TaskFree>;

/// A zeroed array. Throws `std::bad_alloc`.
template <class T>
requires std::is_trivially_copyable_v<T> TaskPtr<T[]> makeTaskArray(std::size_t count) {
    void* block = std::calloc(count ? count : 1, sizeof(T));
    if (!block)
        throw std::bad_alloc();
    return TaskPtr<T[]>(static_cast<T*>(block));
}

/// A terminated copy of a text. Throws `std::bad_alloc`.
inline TaskPtr<char[]> makeTaskString(std::string_view text) {
    auto copy = makeTaskArray<char>(text.size() + 1);
    text.copy(copy.get(), text.size());
    return copy;
}

} // namespace tessara
