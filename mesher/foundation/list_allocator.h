#pragma once

#include <cstddef>
#include <type_traits>

namespace tessara::mesher {

class BlockPool;

/// Where a pointer list takes its storage from.
enum class ListAllocMode : unsigned char { General, CHeap, Pool };

/// What new pointer lists start with. While there is no pool, mode Pool falls back to General.
struct ListAllocSettings {
    ListAllocMode defaultListAllocMode = ListAllocMode::General;
    BlockPool* listBlockPool = nullptr; ///< Not owned; it must outlive the lists that use it.
};

inline ListAllocSettings& listAllocSettings() {
    static ListAllocSettings settings;
    return settings;
}

/// One source of list storage.
struct ListMemory {
    ListAllocMode mode = listAllocSettings().defaultListAllocMode;
    BlockPool* pool = listAllocSettings().listBlockPool;

    /// Throws std::bad_alloc when the source cannot serve the request.
    void* take(std::size_t bytes) const;
    void giveBack(void* storage) const;
    bool operator==(const ListMemory&) const = default;
};

/// Lets a standard container draw on a ListMemory.
template <class T>
struct ListAllocator {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    ListMemory memory;

    T* allocate(std::size_t count) { return static_cast<T*>(memory.take(count * sizeof(T))); }
    void deallocate(T* storage, std::size_t) { memory.giveBack(storage); }
    bool operator==(const ListAllocator&) const = default;
};

} // namespace tessara::mesher
