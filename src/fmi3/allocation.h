// The one way the FMI 3.0 library gets memory. FMI 3.0 gives the FMU no
// allocator of the importer's, so the blocks come from the C runtime; the
// tests link a version of their own that can fail any allocation.
#ifndef HALLBLOCK_FMI3_ALLOCATION_H
#define HALLBLOCK_FMI3_ALLOCATION_H

#include <stddef.h>

namespace hallblock::fmi3 {

// A block of `size` bytes, or null when there is no memory.
void* allocateBlock(size_t size);
// Gives back a block of allocateBlock; null is ignored.
void freeBlock(void* block);

} // namespace hallblock::fmi3

#endif // HALLBLOCK_FMI3_ALLOCATION_H
