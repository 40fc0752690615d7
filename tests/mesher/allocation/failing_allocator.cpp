#include "tests/mesher/allocation/failing_allocator.h"

#include <cstdlib>
#include <new>
#include <unistd.h>

namespace tessara::testing {
namespace {

// Only the thread and the process that asked are counted: the tetrahedron kit works in a child of its own.
thread_local long allocationsLeft = -1;
thread_local pid_t countedProcess = 0;
thread_local bool failed = false;

} // namespace

void failAllocationAfter(long allocations) {
    allocationsLeft = allocations;
    countedProcess = getpid();
    if (allocations >= 0)
        failed = false;
}

bool allocationHasFailed() {
    return failed;
}

} // namespace tessara::testing

void* operator new(std::size_t size) {
    using namespace tessara::testing;
    if (allocationsLeft >= 0 && getpid() == countedProcess && allocationsLeft-- == 0) {
        failed = true;
        throw std::bad_alloc();
    }
    if (void* storage = std::malloc(size == 0 ? 1 : size))
        return storage;
    throw std::bad_alloc();
}

void operator delete(void* storage) noexcept {
    std::free(storage);
}

void operator delete(void* storage, std::size_t) noexcept {
    std::free(storage);
}
