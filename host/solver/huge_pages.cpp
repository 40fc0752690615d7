/*
 * Marks the whole 2 MiB stretches inside large blocks for huge pages and routes SuiteSparse's
 * allocator hooks through that advice.
 */
#include "host/solver/huge_pages.h"

#include <SuiteSparse_config.h>

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace tessara::host {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

void* adviseAfter(void* block, std::size_t bytes) {
    if (block)
        adviseHugePages(block, bytes);
    return block;
}

} // namespace

void adviseHugePages(void* block, std::size_t bytes) {
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // The start is rounded up and the end down: a block from 3 MiB to 7 MiB is advised from 4 MiB
    // to 6 MiB, and one without a whole huge page leaves nothing to advise.
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
    // A kernel without transparent huge pages refuses, and the block keeps its small pages.
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void allocateCholmodWithHugePages() {
    SuiteSparse_config.malloc_func = [](std::size_t bytes) { return adviseAfter(std::malloc(bytes), bytes); };
    SuiteSparse_config.calloc_func = [](std::size_t count, std::size_t size) {
        return adviseAfter(std::calloc(count, size), count * size);
    };
    // A resized block may have moved, so the advice is given again.
    SuiteSparse_config.realloc_func = [](void* block, std::size_t bytes) {
        return adviseAfter(std::realloc(block, bytes), bytes);
    };
    SuiteSparse_config.free_func = std::free;
}

} // namespace tessara::host
