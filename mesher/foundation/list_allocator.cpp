#include "mesher/foundation/list_allocator.h"

#include "mesher/foundation/block_pool.h"

#include <cstdlib>
#include <new>

namespace tessara::mesher {

void* ListMemory::take(std::size_t bytes) const {
    void* storage = nullptr;
    if (mode == ListAllocMode::Pool && pool)
        storage = pool->allocate(bytes);
    else if (mode == ListAllocMode::CHeap)
        storage = std::malloc(bytes);
    else
        storage = ::operator new(bytes);
    if (!storage)
        throw std::bad_alloc();
    return storage;
}

void ListMemory::giveBack(void* storage) const {
    if (mode == ListAllocMode::Pool && pool)
        pool->free(storage);
    else if (mode == ListAllocMode::CHeap)
        std::free(storage);
    else
        ::operator delete(storage);
}

} // namespace tessara::mesher
