#pragma once

#include "mesher/foundation/allocation_failure.h"

#include <cstddef>
#include <new>

namespace tessara::mesher {

/// Base that makes `new T` and `delete` take and return fixed-size cells of large chunks: a few instructions each, no
/// header per object, and neighbours in time are neighbours in memory. All chunks but one go back to the system when
/// the last T is deleted. T must not be derived from further. For the meshing thread only.
///
/// Under the address sanitizer the ordinary heap is used, so that stale pointers are still caught.
///
/// When memory runs out, `new T` throws EntityAllocationFailure naming `Kind`.
template <class T, Allocated Kind = Allocated::Storage>
class Pooled {
#ifdef __SANITIZE_ADDRESS__
public:
    static void* operator new(std::size_t size) {
        try {
            return ::operator new(size);
        } catch (const std::bad_alloc&) {
            throw EntityAllocationFailure(Kind);
        }
    }
    static void operator delete(void* cell) noexcept {
        ::operator delete(cell);
    }
#else
public:
    static void* operator new(std::size_t) {
        if (!pool_.free) {
            try {
                pool_.chunks = new Chunk(pool_.chunks);
            } catch (const std::bad_alloc&) {
                throw EntityAllocationFailure(Kind);
            }
            offerCells(*pool_.chunks);
        }
        FreeCell* cell = pool_.free;
        pool_.free = cell->next;
        ++pool_.live;
        return cell;
    }

    static void operator delete(void* cell) noexcept {
        pool_.free = ::new (cell) FreeCell{pool_.free};
        if (--pool_.live == 0 && pool_.chunks->next)
            shrinkToOneChunk();
    }

private:
    static constexpr std::size_t kCellsPerChunk = 512;

    struct FreeCell {
        FreeCell* next;
    };
    struct Chunk {
        explicit Chunk(Chunk* older) : next(older) {}
        Chunk* next;
        alignas(T) std::byte cells[kCellsPerChunk][sizeof(T)];
    };
    struct Pool {
        FreeCell* free;
        Chunk* chunks;
        std::size_t live;
    };

    static void offerCells(Chunk& chunk) {
        static_assert(sizeof(T) >= sizeof(FreeCell) && alignof(T) >= alignof(FreeCell));
        for (std::size_t i = kCellsPerChunk; i-- > 0;)
            pool_.free = ::new (chunk.cells[i]) FreeCell{pool_.free};
    }

    static void shrinkToOneChunk() {
        while (Chunk* older = pool_.chunks->next) {
            delete pool_.chunks;
            pool_.chunks = older;
        }
        pool_.free = nullptr;
        offerCells(*pool_.chunks);
    }

    // Trivially destructible, so objects may outlive any static.
    static constinit inline Pool pool_{};
#endif
};

} // namespace tessara::mesher
