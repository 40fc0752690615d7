#pragma once

// The program's global allocator, replaced so that a test can make one allocation fail on purpose.

namespace tessara::testing {

/// Makes the allocation after `allocations` more fail with std::bad_alloc, once; a negative count fails none.
void failAllocationAfter(long allocations);

/// Whether the failure last asked for has happened.
bool allocationHasFailed();

} // namespace tessara::testing
