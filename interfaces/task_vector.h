#pragma once

#include "platform/task_memory.h"

#include <cstddef>
#include <new>
#include <vector>

namespace tessara {

/// Puts a standard container's storage in task memory, so that any library may free what another filled.
template <class T>
struct TaskAllocator {
    using value_type = T;

    TaskAllocator() = default;
    template <class U>
    TaskAllocator(const TaskAllocator<U>&) {}

    T* allocate(std::size_t count) {
        void* block = taskAlloc(count * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) { taskFree(block); }

    friend bool operator==(const TaskAllocator&, const TaskAllocator&) { return true; }
};

template <class T>
using TaskVector = std::vector<T, TaskAllocator<T>>;

/// A list of plain values as the hierarchy's interfaces pass it. It doubles when it is full, as an array with the
/// growth factor 1 does. No factor is kept: the values and their order do not depend on it, and a small one would
/// only make filling the list slow.
template <class T>
using GrowArray = TaskVector<T>;

} // namespace tessara
