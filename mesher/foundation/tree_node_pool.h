#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace tessara::mesher {

/// The spare nodes of one tree. They are made `Refill` at a time when none is left; a node given back stays spare
/// while fewer than `MostKept` are, and otherwise goes together with every spare but `KeptAfterOverflow`. A tree
/// that is filled and emptied again and again thus seldom allocates, and one that shrinks keeps a bounded reserve.
template <int Refill, int MostKept, int KeptAfterOverflow>
class TreeNodePool {
public:
    static_assert(Refill > 0 && KeptAfterOverflow < MostKept);

    TreeNodePool() = default;
    TreeNodePool(const TreeNodePool&) = delete;
    TreeNodePool& operator=(const TreeNodePool&) = delete;
    ~TreeNodePool() { trimTo(0); }

    int spareCount() const { return spareCount_; }

    /// Every node of a tree has the same size.
    void* take(std::size_t bytes) {
        assert(nodeBytes_ == 0 || nodeBytes_ == bytes);
        nodeBytes_ = std::max(bytes, sizeof(Spare));
        if (spareCount_ <= 0)
            for (int i = 0; i < Refill; ++i)
                keep(::operator new(nodeBytes_));
        Spare* node = spares_;
        spares_ = node->next;
        --spareCount_;
        return node;
    }
    void giveBack(void* node) {
        if (spareCount_ < MostKept) {
            keep(node);
            return;
        }
        ::operator delete(node);
        trimTo(KeptAfterOverflow);
    }

private:
    /// A spare node is chained to the next through its own first bytes.
    struct Spare {
        Spare* next;
    };

    void keep(void* node) {
        spares_ = new (node) Spare{spares_};
        ++spareCount_;
    }
    void trimTo(int kept) {
        for (; spareCount_ > kept; --spareCount_)
            ::operator delete(std::exchange(spares_, spares_->next));
    }

    Spare* spares_ = nullptr;
    int spareCount_ = 0;
    std::size_t nodeBytes_ = 0;
};

/// Lets a standard tree take its nodes from a TreeNodePool, which must outlive it. Trees that share no pool do not
/// exchange nodes: copying or moving between them copies or moves the entries.
template <class T, class Pool>
struct TreeNodeAllocator {
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;

    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    explicit TreeNodeAllocator(Pool& nodes) : pool(&nodes) {}
    template <class U>
    TreeNodeAllocator(const TreeNodeAllocator<U, Pool>& other)
        : pool(other.pool) {} // NOLINT(google-explicit-constructor)

    /// A tree asks for one node at a time; anything else comes from the ordinary allocator.
    T* allocate(std::size_t count) {
        return count == 1 ? static_cast<T*>(pool->take(sizeof(T))) : std::allocator<T>().allocate(count);
    }
    void deallocate(T* storage, std::size_t count) {
        if (count == 1)
            pool->giveBack(storage);
        else
            std::allocator<T>().deallocate(storage, count);
    }
    template <class U>
    bool operator==(const TreeNodeAllocator<U, Pool>& other) const {
        return pool == other.pool;
    }

    Pool* pool;
};

} // namespace tessara::mesher
