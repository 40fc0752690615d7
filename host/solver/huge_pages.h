#pragma once

#include <cstddef>

namespace tessara::host {

/// Asks the kernel to back the whole huge pages inside a block of memory not yet touched with huge pages, where it
/// offers them on request. A block of the factor or of the stiffness is then faulted in, and given back, a huge page
/// at a time rather than in 512 small ones, which took a tenth of a second of the solve at 100,000 unknowns. It is
/// advice alone: the memory and its contents are the same either way, and a block below a huge page is left alone.
void adviseHugePages(void* block, std::size_t bytes);

/// Has CHOLMOD take its memory from the standard allocator with that advice for its large blocks.
void allocateCholmodWithHugePages();

} // namespace tessara::host
